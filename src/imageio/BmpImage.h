// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <memory>
#include <optional>

// The uncompressed 32-bit BMP, the cheapest image file there is to write and to read back: a
// header, then the pixels of an RGB32 image exactly as they lie in memory on a little-endian
// machine (blue, green, red and a byte BMP leaves unused, here always 0xff), row after row from
// the top. The capture tool writes its file for the app this way; any image program opens it.
namespace BmpImage {

// Where the pixels start: past the two headers, at a multiple of 16 bytes, so that they keep
// the alignment of the buffer that holds the file.
inline constexpr qsizetype pixelOffset = 64;

// The header of such a file for an image of `size` at `dpi`, up to `pixelOffset`; nothing for an
// empty size, or one whose file would pass the format's 4 GiB limit.
std::optional<QByteArray> header(QSize size, double dpi);

// The image that such a file holds, sharing `bytes` rather than copying the pixels, and keeping
// `owner` (what holds them) for as long as it does; nothing for every other kind of BMP
// (bottom-up, paletted, compressed, with bit masks, an unused byte that is not 0xff) and for
// anything else, which are left to Qt's reader.
std::optional<QImage> read(QByteArrayView bytes, std::shared_ptr<const void> owner);
// The same for bytes in memory of their own.
std::optional<QImage> read(const QByteArray& bytes);

} // namespace BmpImage
