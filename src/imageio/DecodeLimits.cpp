// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/DecodeLimits.h"

namespace {

// Screenshots of the largest desktops must open: up to 16384 × 16384 pixels, no side longer
// than a PNG or JPEG header of a sane file states.
constexpr qint64 maxSide = 65535;
constexpr qint64 maxPixels = qint64(16384) * 16384;

} // namespace

bool isDecodableSize(QSize size) {
    return size.width() <= maxSide && size.height() <= maxSide &&
           qint64(size.width()) * size.height() <= maxPixels;
}
