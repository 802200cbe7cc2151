// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QImage>

#include <vector>

// Turns rows of an image into filtered PNG scanlines: 8-bit RGB, or non-premultiplied RGBA when
// `withAlpha`, each row prefixed by its filter type. Every row takes whichever of SUB, UP and PAETH
// gives the smallest sum of absolute signed bytes, a cheap guess at what deflate will like best.
// The result depends on the pixels only, so separate instances on separate threads may filter
// overlapping row ranges and agree byte for byte.
class PngRowFilter {
public:
    // `image` must be ARGB32 when `withAlpha`; otherwise RGB32, or ARGB32 or
    // ARGB32_Premultiplied with every pixel opaque.
    PngRowFilter(const QImage& image, bool withAlpha);

    int bytesPerPixel() const { return channelBytes; }
    // Bytes of one filtered scanline, the filter type byte included.
    qsizetype scanlineBytes() const { return 1 + packedRowBytes; }

    // Writes rows [first, last) into `out`, which holds (last - first) × scanlineBytes() bytes.
    void filter(int first, int last, uchar* out);

private:
    void pack(int y, uchar* out) const;

    QImage source;
    int channelBytes;
    qsizetype packedRowBytes;
    // Two packed rows (previous, current) and the three candidate filterings of the current one.
    std::vector<uchar> rowScratch;
};
