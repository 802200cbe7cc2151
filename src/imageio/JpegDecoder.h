// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArrayView>
#include <QImage>

namespace JpegDecoder {

// Decodes a JPEG with libjpeg into RGB32: the stored pixels (no EXIF rotation), grey and YCbCr
// converted by libjpeg, CMYK and YCCK taken as Adobe writes them (inverted), all as Qt's reader
// gives them, with the ICC profile as colour space and the JFIF density.
//
// The verdict is the decoder's own: a file whose data ends before the image is complete is
// refused, whether it simply stops or an end marker closes the cut, since libjpeg would fill
// the rest with grey; stray bytes between segments, which libjpeg skips with a warning, are not
// a reason to refuse. Arithmetic-coded files are the exception: their decoder reads zeros past a
// marker by design, without a warning, so one cut and closed by an end marker still opens.
// A null image for a refused or broken file, and for a header whose size isDecodableSize()
// refuses, before any pixel is allocated.
QImage decode(QByteArrayView bytes);

} // namespace JpegDecoder
