// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArrayView>
#include <QImage>

// A fast decoder for the PNGs screenshots are made of: 8-bit RGB or RGBA, not interlaced, no
// palette or transparent colour key. It gives the pixels, format (RGB32, or premultiplied ARGB32
// for RGBA) and metadata that QImageReader followed by a conversion to that format gives.
// Anything else, and anything odd (a broken checksum, a zlib stream that does not fill the image
// exactly, a chunk out of place), is left to LibpngDecoder, whose verdict on a damaged file (the
// one Qt's reader gives) is the one the loader keeps.
struct PngDecoding {
    enum class Outcome {
        decoded,    // `image` holds the first image, whole
        notHandled, // decode it some other way
        refused,    // a PNG whose header states a size the loader never decodes
    };
    Outcome outcome = Outcome::notHandled;
    QImage image;
};

// Nothing beyond the header is allocated before the stated size has passed isDecodableSize().
PngDecoding decodePng(QByteArrayView bytes);
