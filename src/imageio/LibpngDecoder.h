// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArrayView>
#include <QImage>

namespace LibpngDecoder {

// Decodes the first image of a PNG of any kind with libpng: grey, RGB and palette at every bit
// depth, with an alpha channel or a tRNS chunk, interlaced or not. The pixels come out as RGB32,
// or as premultiplied ARGB32 when the file can hold transparency; 16-bit samples are rounded to
// the nearest 8-bit value. Gamma is not applied: the colour space is recorded as Qt's reader
// records it (iCCP, then sRGB, then gAMA with cHRM), with the density from pHYs.
//
// The verdict on a damaged file is libpng's, read as Qt's reader reads it: data that ends before
// the image does, a broken checksum on a critical chunk or a missing end chunk refuse the file.
// A null image for those, and for a header whose size isDecodableSize() refuses, before any
// pixel is allocated.
QImage decode(QByteArrayView bytes);

} // namespace LibpngDecoder
