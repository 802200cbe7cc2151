// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QImage>

// Undoes the PNG filters of 8-bit RGB or RGBA scanlines, writing straight into the 32-bit pixels
// of `image` (RGB32 or ARGB32, 0xAARRGGBB; opaque rows get alpha 255). The prediction works per
// byte lane, so it runs on the reconstructed 32-bit pixels of the row above rather than on packed
// bytes: only the lane order differs, and every lane is independent.
//
// `scanlines` holds image.height() rows, each a filter type byte then image.width() pixels of
// `channels` (3 or 4) bytes. They may share the image's memory, ending where it ends, when that
// memory is two rows of pixels longer than the larger of pixels and scanlines: rows are written
// in order, at most two at a time, so every write then lands below the scanlines still to be
// read. False for an unknown filter type.
bool unfilterScanlines(const uchar* scanlines, int channels, QImage& image);
