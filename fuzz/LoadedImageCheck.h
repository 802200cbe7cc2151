// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "imageio/ImageLoader.h"

// What every caller relies on in an image decodeImage() returns: a format painting is fast with,
// a density of 1 to 100 pixels per point, and no more pixels than the loader decodes.
inline bool keepsLoaderPromises(const LoadedImage& loaded) {
    const QImage& image = *loaded.image;
    const bool paintFormat = image.format() == QImage::Format_RGB32 ||
                             image.format() == QImage::Format_ARGB32_Premultiplied;
    return !image.isNull() && paintFormat && loaded.pixelsPerPoint >= 1 &&
           loaded.pixelsPerPoint <= 100 && qint64(image.width()) * image.height() <= 16384 * 16384;
}
