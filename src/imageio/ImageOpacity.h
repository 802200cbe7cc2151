// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QImage>

// True when every pixel of `image` (RGB32, ARGB32 or ARGB32_Premultiplied) is fully opaque. The
// images the editor exports are premultiplied ARGB even when nothing is translucent; knowing
// they are opaque lets the encoders skip the alpha channel and any conversion.
inline bool isOpaque(const QImage& image) {
    if (!image.hasAlphaChannel())
        return true;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = ~QRgb(0);
        for (int x = 0; x < width; ++x)
            all &= pixels[x];
        if (qAlpha(all) != 255)
            return false;
    }
    return true;
}
