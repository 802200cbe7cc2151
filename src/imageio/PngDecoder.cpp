// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/PngDecoder.h"

#include "imageio/DecodeLimits.h"
#include "imageio/PixelMemory.h"
#include "imageio/PngUnfilter.h"
#include "imageio/Premultiply.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Outcome = PngDecoding::Outcome;

constexpr QByteArrayView signature("\x89PNG\r\n\x1a\n", 8);
constexpr qsizetype ihdrSize = 13;

struct Chunk {
    QByteArrayView type;
    QByteArrayView data;
    QByteArrayView whole; // length, type, data and CRC, as stored
};

struct Header {
    quint32 width = 0;
    quint32 height = 0;
    int channels = 0; // 3 or 4, or 0 for what this decoder leaves alone
};

// What the chunk walk found: the header, the image data in one piece, and every ancillary chunk
// in file order with whether it came before the image data.
struct Layout {
    Header header;
    QByteArrayView ihdr;
    std::vector<QByteArrayView> idat;
    std::vector<std::pair<Chunk, bool>> ancillary;
};

quint32 be32(QByteArrayView bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.data() + at);
}

quint32 crc(QByteArrayView bytes) {
    return libdeflate_crc32(0, bytes.data(), size_t(bytes.size()));
}

// The chunk starting at `at`, with its CRC checked; nothing when the file ends inside it.
std::optional<Chunk> chunkAt(QByteArrayView bytes, qsizetype at, bool& crcOk) {
    if (bytes.size() - at < 12)
        return std::nullopt;
    const quint32 length = be32(bytes, at);
    if (length > quint32(bytes.size() - at - 12))
        return std::nullopt;
    const Chunk chunk{bytes.sliced(at + 4, 4), bytes.sliced(at + 8, length),
                      bytes.sliced(at, 12 + length)};
    crcOk = crc(bytes.sliced(at + 4, 4 + length)) == be32(bytes, at + 8 + length);
    return chunk;
}

// The header fields this decoder takes; channels 0 for any other valid or invalid combination.
Header readHeader(QByteArrayView data) {
    Header header{be32(data, 0), be32(data, 4), 0};
    const auto field = [&](int at) { return quint8(data[at]); };
    const bool plain = field(8) == 8 && field(10) == 0 && field(11) == 0 && field(12) == 0;
    const bool sane = header.width > 0 && header.height > 0 && header.width <= 0x7fffffffU &&
                      header.height <= 0x7fffffffU;
    if (plain && sane && (field(9) == 2 || field(9) == 6))
        header.channels = field(9) == 6 ? 4 : 3;
    return header;
}

bool isCritical(QByteArrayView type) {
    return (quint8(type[0]) & 0x20) == 0;
}

// Walks the chunks up to IEND. Refused only for an unacceptable stated size; anything unusual
// is NotHandled.
Outcome walkChunks(QByteArrayView bytes, Layout& layout) {
    if (!bytes.startsWith(signature))
        return Outcome::notHandled;
    bool crcOk = false;
    const std::optional<Chunk> first = chunkAt(bytes, signature.size(), crcOk);
    if (!first || first->type != "IHDR" || first->data.size() != ihdrSize || !crcOk)
        return Outcome::notHandled;
    layout.header = readHeader(first->data);
    layout.ihdr = first->data;
    const Header& header = layout.header;
    // Every reader refuses such a file in the end; saying so now spares the walk and any
    // allocation. Sizes that do not fit a QSize are refused too.
    if (header.width > 0x7fffffffU || header.height > 0x7fffffffU ||
        !isDecodableSize(QSize(int(header.width), int(header.height))))
        return header.width && header.height ? Outcome::refused : Outcome::notHandled;
    if (header.channels == 0)
        return Outcome::notHandled;
    enum { BeforeData, InData, AfterData } where = BeforeData;
    for (qsizetype at = signature.size() + first->whole.size(); at < bytes.size();) {
        const std::optional<Chunk> chunk = chunkAt(bytes, at, crcOk);
        if (!chunk)
            return Outcome::notHandled;
        at += chunk->whole.size();
        const bool isData = chunk->type == "IDAT";
        if (isData && where == AfterData)
            return Outcome::notHandled;
        if (isData) {
            if (!crcOk)
                return Outcome::notHandled;
            layout.idat.push_back(chunk->data);
            where = InData;
            continue;
        }
        if (where == InData)
            where = AfterData;
        if (chunk->type == "IEND")
            return crcOk && where == AfterData ? Outcome::decoded : Outcome::notHandled;
        // tRNS changes the format and the pixels; PLTE and the rest are not worth the code.
        if (isCritical(chunk->type) || chunk->type == "tRNS")
            return Outcome::notHandled;
        // Qt (through libpng) judges these, checksum included, when it reads the metadata.
        layout.ancillary.emplace_back(*chunk, where == BeforeData);
    }
    return Outcome::notHandled;
}

void appendChunk(QByteArray& out, QByteArrayView type, QByteArrayView data) {
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk.append(type.data(), type.size()).append(data.data(), data.size());
    QByteArray check(4, '\0');
    qToBigEndian(crc(QByteArrayView(chunk).sliced(4)), check.data());
    out.append(chunk).append(check);
}

// A one-pixel PNG of the same kind that carries every ancillary chunk of the file. Qt reads it
// for the metadata it attaches to a decoded image (colour space from gAMA, cHRM, sRGB or iCCP,
// resolution, offset, text), so that those match what QImageReader gives for the whole file,
// for a few microseconds.
QImage metadataProbe(const Layout& layout) {
    QByteArray probe = signature.toByteArray();
    QByteArray ihdr = layout.ihdr.toByteArray();
    qToBigEndian(quint32(1), ihdr.data());
    qToBigEndian(quint32(1), ihdr.data() + 4);
    appendChunk(probe, "IHDR", ihdr);
    for (const auto& [chunk, beforeData] : layout.ancillary) {
        if (beforeData)
            probe.append(chunk.whole.data(), chunk.whole.size());
    }
    // A zlib stream holding one stored block: the filter type byte and one black pixel.
    const QByteArray row(1 + layout.header.channels, '\0');
    QByteArray stream("\x78\x01\x01", 3);
    const quint16 length = quint16(row.size());
    stream.append(char(length & 0xff)).append(char(length >> 8));
    stream.append(char(~length & 0xff)).append(char((~length >> 8) & 0xff)).append(row);
    QByteArray adler(4, '\0');
    qToBigEndian(quint32(libdeflate_adler32(1, row.data(), size_t(row.size()))), adler.data());
    appendChunk(probe, "IDAT", stream + adler);
    for (const auto& [chunk, beforeData] : layout.ancillary) {
        if (!beforeData)
            probe.append(chunk.whole.data(), chunk.whole.size());
    }
    appendChunk(probe, "IEND", {});
    QBuffer buffer(&probe);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Inflates the image data into `out`, which it must fill exactly.
bool inflateExactly(const Layout& layout, uchar* out, size_t size) {
    std::vector<uchar> joined;
    if (layout.idat.size() > 1) {
        for (QByteArrayView part : layout.idat)
            joined.insert(joined.end(), part.begin(), part.end());
    }
    const QByteArrayView in = layout.idat.size() == 1
                                  ? layout.idat.front()
                                  : QByteArrayView(joined.data(), qsizetype(joined.size()));
    const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    size_t consumed = 0;
    // With no pointer for the actual output size, anything short of filling `out` fails, as
    // does a stream that would run past it.
    if (!decompressor ||
        libdeflate_zlib_decompress_ex(decompressor.get(), in.data(), size_t(in.size()), out, size,
                                      &consumed, nullptr) != LIBDEFLATE_SUCCESS)
        return false;
    // Bytes after the end of the stream are something libpng merely warns about: its call.
    return consumed == size_t(in.size());
}

// Decodes into one allocation holding the image's pixels and, at its end, the inflated
// scanlines. Given two rows of slack, each row (or pair of rows) is written wholly below the
// scanlines still to be read, so no second buffer of the image's size is touched: its page
// faults alone cost a third of the decoding.
QImage decodePixels(const Layout& layout, QImage::Format format) {
    const size_t width = layout.header.width;
    const size_t height = layout.header.height;
    const int channels = layout.header.channels;
    const size_t pixelBytes = 4 * width * height;
    const size_t scanlineBytes = (1 + width * size_t(channels)) * height;
    const size_t size = std::max(pixelBytes, scanlineBytes) + 2 * 4 * width;
    const PixelMemory memory = allocatePixelMemory(size);
    if (!memory.address)
        return {};
    auto* data = static_cast<uchar*>(memory.address);
    auto* owner = new PixelMemory(memory);
    QImage image(data, int(width), int(height), qsizetype(4 * width), format, releasePixelMemory,
                 owner);
    if (image.isNull()) {
        releasePixelMemory(owner);
        return {};
    }
    uchar* scanlines = data + (size - scanlineBytes);
    if (!inflateExactly(layout, scanlines, scanlineBytes) ||
        !unfilterScanlines(scanlines, channels, image))
        return {};
    return image;
}

} // namespace

PngDecoding decodePng(QByteArrayView bytes) {
    Layout layout;
    const Outcome walked = walkChunks(bytes, layout);
    if (walked != Outcome::decoded)
        return {walked, {}};
    const QImage::Format format =
        layout.header.channels == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage probe = metadataProbe(layout);
    if (probe.format() != format)
        return {};
    QImage image = decodePixels(layout, format);
    if (image.isNull())
        return {};
    image.setColorSpace(probe.colorSpace());
    image.setDotsPerMeterX(probe.dotsPerMeterX());
    image.setDotsPerMeterY(probe.dotsPerMeterY());
    image.setOffset(probe.offset());
    for (const QString& key : probe.textKeys())
        image.setText(key, probe.text(key));
    if (format == QImage::Format_ARGB32)
        premultiplyInPlace(image);
    return {Outcome::decoded, std::move(image)};
}
