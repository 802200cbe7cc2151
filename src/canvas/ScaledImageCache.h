// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "model/EditState.h"

#include <QImage>
#include <QSize>

#include <memory>

// One smoothly scaled, opaque copy of an image, kept while the image object and the target size
// stay the same. Painting blits this copy instead of scaling a full-size image on every paint.
class ScaledImageCache {
public:
    // `source` scaled to `size` pixels and laid over white (transparent parts of a screenshot
    // show white on the canvas), or a null image when either is empty.
    const QImage& scaled(const ImageRef& source, QSize size);

    void clear();

private:
    // Held weakly so that the cache never keeps a dropped full-size image alive; comparing
    // owners stays exact even after the image is gone.
    std::weak_ptr<const QImage> source;
    QImage copy;
};
