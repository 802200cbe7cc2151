// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// Image files put together byte by byte, so that a test sets every field a writer would
// otherwise choose for it (or refuse to write): missing or odd resolution chunks, unit codes,
// broken checksums, headers that lie about the size.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <zlib.h>

#include <optional>

namespace crafted {

inline QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray typeAndData = type + data;
    const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.constData()),
                                   uInt(typeAndData.size())));
    return bigEndian32(quint32(data.size())) + typeAndData + bigEndian32(crc);
}

inline QByteArray physChunk(quint32 perUnitX, quint8 unit) {
    return pngChunk("pHYs", bigEndian32(perUnitX) + bigEndian32(perUnitX) + char(unit));
}

// An iCCP chunk named "icc" holding `profile`, whatever it is.
inline QByteArray iccpChunk(const QByteArray& profile) {
    QByteArray compressed(qsizetype(compressBound(uLong(profile.size()))), '\0');
    uLongf size = uLongf(compressed.size());
    compress(reinterpret_cast<Bytef*>(compressed.data()), &size,
             reinterpret_cast<const Bytef*>(profile.constData()), uLong(profile.size()));
    return pngChunk("iCCP", QByteArray("icc\0\0", 5) + compressed.first(qsizetype(size)));
}

// A PNG of `size` whose rows all hold `row` (unfiltered). `rowsStored` rows go into the image
// data (all by default); `beforeData` is spliced in after IHDR, `afterData` after IDAT.
struct Png {
    QSize size{2, 2};
    quint8 colourType = 2; // truecolour
    quint8 depth = 8;
    QByteArray row = QByteArray(6, '\x80');
    int rowsStored = -1;
    QByteArray beforeData;
    QByteArray afterData;
};

inline QByteArray png(const Png& recipe) {
    const int rows = recipe.rowsStored < 0 ? recipe.size.height() : recipe.rowsStored;
    z_stream stream{};
    deflateInit(&stream, 1);
    QByteArray compressed;
    QByteArray chunk(1 << 16, '\0');
    const QByteArray filtered = '\0' + recipe.row;
    for (int y = 0; y <= rows; ++y) {
        const bool last = y == rows;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(filtered.constData()));
        stream.avail_in = last ? 0 : uInt(filtered.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(chunk.constData(), chunk.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    const QByteArray header = bigEndian32(quint32(recipe.size.width())) +
                              bigEndian32(quint32(recipe.size.height())) + char(recipe.depth) +
                              char(recipe.colourType) + QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + recipe.beforeData +
           pngChunk("IDAT", compressed) + recipe.afterData + pngChunk("IEND", {});
}

inline QByteArray written(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A small JPEG as Qt writes it: SOI, then a JFIF APP0 segment of 16 bytes.
inline QByteArray jpeg(QColor colour = Qt::red) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return written(image, "jpeg");
}

inline bool hasJfifAt2(const QByteArray& jpeg) {
    return jpeg.mid(2, 4) == QByteArray("\xFF\xE0\x00\x10", 4) &&
           jpeg.mid(6, 5) == QByteArray("JFIF\0", 5);
}

inline QByteArray withJfifDensity(QByteArray jpeg, quint8 units, quint16 density) {
    if (!hasJfifAt2(jpeg))
        return {};
    jpeg[13] = char(units);
    qToBigEndian(density, jpeg.data() + 14);
    qToBigEndian(density, jpeg.data() + 16);
    return jpeg;
}

// A JPEG carrying `tiff` as its EXIF block, after the JFIF segment or, with `keepJfif` false,
// instead of it.
inline QByteArray withExif(QByteArray jpeg, const QByteArray& tiff, bool keepJfif = true) {
    if (!hasJfifAt2(jpeg))
        return {};
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    if (!keepJfif)
        jpeg.remove(2, 18);
    return jpeg.insert(keepJfif ? 20 : 2, segment + payload);
}

// `jpeg` with `profile` in one APP2 ICC marker right after SOI, whatever the profile is (up to
// 65519 bytes).
inline QByteArray withIccMarker(QByteArray jpeg, const QByteArray& profile) {
    const QByteArray payload = QByteArray("ICC_PROFILE\0\x01\x01", 14) + profile;
    QByteArray segment("\xFF\xE2", 2);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return jpeg.insert(2, segment + payload);
}

enum class ByteOrder { Big, Little };

// A TIFF structure with one directory holding XResolution = numerator / denominator (`type` 5
// is RATIONAL, 10 SRATIONAL) and, when given, ResolutionUnit.
inline QByteArray tiff(quint32 numerator, quint32 denominator = 1, std::optional<quint16> unit = {},
                       ByteOrder order = ByteOrder::Big, quint16 type = 5) {
    QByteArray bytes;
    auto put = [&](quint32 value, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (order == ByteOrder::Big ? width - 1 - i : i);
            bytes += char((value >> shift) & 0xFF);
        }
    };
    bytes += order == ByteOrder::Big ? "MM" : "II";
    put(42, 2);
    put(8, 4);
    const quint16 entries = unit ? 2 : 1;
    put(entries, 2);
    put(0x011A, 2);
    put(type, 2);
    put(1, 4);
    put(8 + 2 + 12 * entries + 4, 4); // where the rational follows the directory
    if (unit) {
        put(0x0128, 2);
        put(3, 2);
        put(1, 4);
        put(*unit, 2);
        put(0, 2);
    }
    put(0, 4); // no further directory
    put(numerator, 4);
    put(denominator, 4);
    return bytes;
}

} // namespace crafted
