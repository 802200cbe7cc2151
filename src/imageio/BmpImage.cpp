// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/BmpImage.h"

#include "imageio/ImageResolution.h"

#include <QtEndian>

#include <climits>
#include <cstring>

namespace {

constexpr qsizetype fileHeaderBytes = 14;
constexpr qsizetype infoHeaderBytes = 40; // BITMAPINFOHEADER
constexpr quint16 bitsPerPixel = 32;
constexpr quint32 uncompressed = 0; // BI_RGB

// The type of `value` sets the width of the field, which is why callers cast each number. Nothing
// checks bounds: `at` plus that width must lie within `bytes`. The copy by memcpy allows fields at
// unaligned offsets, such as the 32-bit one at 2.
template <typename T>
void put(QByteArray& bytes, qsizetype at, T value) {
    const T little = qToLittleEndian(value);
    std::memcpy(bytes.data() + at, &little, sizeof little);
}

// Unchecked like put(): read() first makes sure of 54 bytes, and the last field it takes ends at
// byte 50.
template <typename T>
T get(QByteArrayView bytes, qsizetype at) {
    T little;
    std::memcpy(&little, bytes.data() + at, sizeof little);
    return qFromLittleEndian(little);
}

// Whether the unused byte of every pixel is 0xff, as QImage's RGB32 wants it.
bool opaque(const uchar* pixels, qsizetype count) {
    // The colour bits start at zero and stay so; the top byte survives only if every pixel has it
    // at 0xff. One pixel with 0xfe there leaves 0xfe000000.
    quint32 all = 0xff000000u;
    for (qsizetype i = 0; i < count; ++i) {
        quint32 pixel;
        std::memcpy(&pixel, pixels + 4 * i, 4);
        all &= qFromLittleEndian(pixel);
    }
    return all == 0xff000000u;
}

using Owner = std::shared_ptr<const void>;

// QImage's cleanup hook passes a plain pointer, so the shared_ptr itself lives on the heap;
// deleting it gives up the image's hold on the bytes.
void release(void* owner) {
    delete static_cast<Owner*>(owner);
}

} // namespace

namespace BmpImage {

std::optional<QByteArray> header(QSize size, double dpi) {
    if (size.isEmpty())
        return std::nullopt;
    const qint64 pixelBytes = qint64(size.width()) * size.height() * 4;
    // For example, 32768 × 32768 pixels take 4294967296 bytes and are refused.
    if (pixelBytes > qint64(UINT_MAX) - pixelOffset)
        return std::nullopt;
    // pixelsPerMetre() clamps to 1..INT_MAX, so the signed field can hold the result: 96 dpi gives
    // 3780.
    const auto perMetre = qint32(pixelsPerMetre(dpi));
    // Fields not written below stay zero, among them the one at 46, which read() requires to be
    // zero.
    QByteArray bytes(pixelOffset, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(bytes, 2, quint32(pixelOffset + pixelBytes));
    put(bytes, 10, quint32(pixelOffset));
    put(bytes, 14, quint32(infoHeaderBytes));
    put(bytes, 18, qint32(size.width()));
    put(bytes, 22, qint32(-size.height())); // negative: the first row is the top one
    put(bytes, 26, quint16(1));             // planes
    put(bytes, 28, bitsPerPixel);
    put(bytes, 30, uncompressed);
    put(bytes, 34, quint32(pixelBytes));
    put(bytes, 38, perMetre);
    put(bytes, 42, perMetre);
    return bytes;
}

std::optional<QImage> read(const QByteArray& bytes) {
    // The copied QByteArray shares its buffer with `bytes`, so the owner holds the very memory the
    // view points at.
    return read(bytes, std::make_shared<const QByteArray>(bytes));
}

std::optional<QImage> read(QByteArrayView bytes, std::shared_ptr<const void> owner) {
    if (bytes.size() < fileHeaderBytes + infoHeaderBytes || !bytes.startsWith("BM"))
        return std::nullopt;
    // Taken from the file, so pixels need not start at pixelOffset.
    const auto offset = qsizetype(get<quint32>(bytes, 10));
    const auto infoBytes = get<quint32>(bytes, 14);
    const qint32 width = get<qint32>(bytes, 18);
    const qint32 height = get<qint32>(bytes, 22);
    const bool ours = infoBytes == infoHeaderBytes && width > 0 && height < 0 &&
                      height != INT_MIN && get<quint16>(bytes, 26) == 1 &&
                      get<quint16>(bytes, 28) == bitsPerPixel &&
                      get<quint32>(bytes, 30) == uncompressed && get<quint32>(bytes, 46) == 0 &&
                      offset >= fileHeaderBytes + infoHeaderBytes;
    if (!ours)
        return std::nullopt;
    // Widened before negating; INT_MIN was excluded because its negation would not fit the int
    // that QImage takes.
    const qint64 rows = -qint64(height);
    const qint64 pixelBytes = qint64(width) * rows * 4;
    // The offset is checked first, so the subtraction cannot go negative. Bytes after the pixels
    // are accepted.
    if (offset > bytes.size() || pixelBytes > bytes.size() - offset)
        return std::nullopt;
    // In a buffer aligned to 4 bytes, an offset of 64 passes the check below, while 54 (54 % 4 =
    // 2) does not.
    const uchar* pixels = reinterpret_cast<const uchar*>(bytes.data()) + offset;
    // QImage wants every row aligned to 32 bits.
    if (reinterpret_cast<quintptr>(pixels) % 4 != 0 || !opaque(pixels, pixelBytes / 4))
        return std::nullopt;
    // Read-only: the image shares the file's bytes, and any change to it is made on a copy.
    QImage image(pixels, width, int(rows), qsizetype(width) * 4, QImage::Format_RGB32, release,
                 new Owner(std::move(owner)));
    // `owner` has been moved from, but the image now keeps the bytes alive for these reads. Both
    // sides count per metre, so nothing is converted.
    image.setDotsPerMeterX(get<qint32>(bytes, 38));
    image.setDotsPerMeterY(get<qint32>(bytes, 42));
    return image;
}

} // namespace BmpImage
