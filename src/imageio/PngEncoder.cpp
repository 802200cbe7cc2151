// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/PngEncoder.h"

#include "imageio/ImageOpacity.h"
#include "imageio/ImageResolution.h"
#include "imageio/PngRowFilter.h"
#include "imageio/RawDeflater.h"

#include <QtEndian>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

// The rows are cut into bands of a few MiB that threads take in turn. Each band is a raw deflate
// stream; all but the last end in a sync flush (byte-aligned, not final), and each band after the
// first is primed with the last 32 KiB of the filtered bytes before it, so matches reach back
// across the cut as if one deflater had run. The bands concatenated, behind a zlib header and
// followed by the combined Adler-32, form one valid zlib stream. A band filters the rows before
// its cut itself rather than waiting for its neighbour: filtering is a pure function of the pixels.
namespace {

// How each batch of filtered rows is deflated, by what it holds: runs of zeros (flat), many
// zeros (text and flat colours: long, common matches), or few (photos, textured wallpaper: short,
// rare matches). Run-length coding searches nothing, whatever the limits.
struct DeflatePolicy {
    DeflateMode flat, plain, noisy;
};

// Plain batches: the greedy matcher, four candidates each time, indexing the strings of matches up
// to 64 bytes (what `lazy` means to it), so that the next glyph or edge finds the one before it
// while long runs cost nothing more. Noisy batches: the lazy matcher, one candidate each time and,
// with Z_FILTERED, no matches shorter than six bytes, which among small filtered values cost more
// than their literals. Measured on the 4K fixtures against level 4 throughout, a capture takes
// about a quarter (mostly text) to a third (textured wallpaper) less CPU time in all, for files 4
// to 6 % larger than libpng's default output instead of 3 to 5 % (8 % on the 5K fixture; a small,
// mostly textured screenshot 3 %). Fewer zeros than plainPercent marks a batch noisy: at 80 % the
// textured fixture came out 2 % smaller for 7 ms more CPU time. Level 3 rather than 1 only so that
// the zlib header tells a level above the fastest: the limits replace all of level 3's own.
constexpr DeflatePolicy smallPolicy{
    .flat = {.level = 3, .strategy = Z_RLE},
    .plain = {.level = 3, .good = 4, .lazy = 64, .nice = 16, .chain = 4},
    .noisy = {.level = 4, .strategy = Z_FILTERED, .good = 4, .lazy = 4, .nice = 16, .chain = 1},
};
// Level 1 with its own limits throughout, which skip the strings inside matches: on the 4K
// fixtures files 5 to 15 % larger than the small policy's, for 3 to 12 % less encoding time.
constexpr DeflatePolicy fastPolicy{
    .flat = {.level = 1, .strategy = Z_RLE},
    .plain = {.level = 1, .good = 4, .lazy = 4, .nice = 8, .chain = 4},
    .noisy = {.level = 1, .good = 4, .lazy = 4, .nice = 8, .chain = 4},
};

const DeflatePolicy& deflatePolicy(PngEncoder::Compression compression) {
    return compression == PngEncoder::Compression::fast ? fastPolicy : smallPolicy;
}

constexpr qsizetype deflateWindow = 32768;
// Rows are filtered, checksummed and deflated a batch at a time, each batch in the mode that
// suits it. Flat areas filter to runs of zeros, which a search pays for dearly (it indexes every
// string of every match) while run-length matching costs next to nothing there and, measured on
// screenshots, even comes out a little smaller. Batches of about 90 KiB switch often enough to
// catch flat stretches and rarely enough that the extra block headers do not count.
constexpr qsizetype batchBytes = 96 * 1024;
constexpr int flatPercent = 97;
constexpr int plainPercent = 75;
// Below this many filtered bytes a second thread costs more than it saves.
constexpr qsizetype parallelBytes = 512 * 1024;
// Bands of a few MiB each: enough of them that two threads finish close together, few enough
// that restarting the deflater costs nothing measurable.
constexpr qsizetype bandBytes = 2 * 1024 * 1024;
constexpr unsigned maxThreads = 4;

struct Band {
    int first = 0;
    int last = 0;
    bool final = false;
    DeflateOutput deflated;
    uint32_t adler = 1; // Adler-32 of the filtered bytes of the band alone
    qsizetype length = 0;
    bool ok = false;
};

// Zeros are counted 255 bytes at a time into a byte-wide sum, which vectorises well.
int zeroPercent(const uchar* data, qsizetype length) {
    qsizetype zeros = 0, i = 0;
    for (; i + 255 <= length; i += 255) {
        uchar run = 0;
        for (int k = 0; k < 255; ++k)
            run += data[i + k] == 0;
        zeros += run;
    }
    for (; i < length; ++i)
        zeros += data[i] == 0;
    return int(zeros * 100 / std::max<qsizetype>(length, 1));
}

// What one thread keeps from band to band: the filter's rows, the deflater and its input. Made
// afresh for each band, their memory went back to the kernel in between and came back as new
// pages, which on a 4K image cost as much as a good part of the filtering.
class BandWorker {
public:
    BandWorker(const QImage& image, bool withAlpha, const DeflatePolicy& bandPolicy)
        : filter(image, withAlpha)
        , deflater(bandPolicy.plain)
        , policy(bandPolicy) {}

    // Runs on worker threads, where an escaping exception would end the process.
    void deflate(Band& band) noexcept {
        try {
            band.ok = deflateBand(band);
        } catch (...) {
            band.ok = false;
        }
    }

private:
    bool deflateBand(Band& band) {
        if (!deflater.ok() || (used && !deflater.reset(policy.plain)))
            return false;
        used = true;
        if (band.first > 0 && !primeWithRowsBefore(band.first))
            return false;
        const qsizetype line = filter.scanlineBytes();
        const int batchRows = int(std::max<qsizetype>(1, batchBytes / line));
        input.resize(size_t(batchRows * line));
        previous.resize(input.size());
        band.length = qsizetype(band.last - band.first) * line;
        band.deflated.resize(size_t(band.length / 8 + 1024));
        qsizetype written = 0;
        const DeflateMode* current = &policy.plain;
        qsizetype previousLength = 0;
        for (int y = band.first; y < band.last; y += batchRows) {
            const int rows = std::min(batchRows, band.last - y);
            const qsizetype length = rows * line;
            filter.filter(y, y + rows, input.data());
            band.adler = libdeflate_adler32(band.adler, input.data(), size_t(length));
            const DeflateMode& mode = modeFor(zeroPercent(input.data(), length));
            if (mode != *current && !switchTo(mode, previousLength, band.deflated, written))
                return false;
            current = &mode;
            const int flush = y + rows < band.last ? Z_NO_FLUSH
                              : band.final         ? Z_FINISH
                                                   : Z_SYNC_FLUSH;
            if (!deflater.deflateAll(input.data(), length, flush, band.deflated, written))
                return false;
            std::swap(input, previous);
            previousLength = length;
        }
        band.deflated.resize(size_t(written));
        return true;
    }

    const DeflateMode& modeFor(int percentZeros) const {
        return percentZeros >= flatPercent    ? policy.flat
               : percentZeros >= plainPercent ? policy.plain
                                              : policy.noisy;
    }

    // A new stream, where one is needed, ends the old one with a sync flush and begins primed with
    // the batch before, like a band.
    bool switchTo(const DeflateMode& mode, qsizetype previousLength, DeflateOutput& out,
                  qsizetype& written) {
        if (!deflater.needsNewStream(mode))
            return deflater.setMode(mode, out, written);
        const qsizetype length = std::min(deflateWindow, previousLength);
        return deflater.deflateAll(nullptr, 0, Z_SYNC_FLUSH, out, written) &&
               deflater.reset(mode) &&
               deflater.setDictionary(previous.data() + previousLength - length, length);
    }

    bool primeWithRowsBefore(int first) {
        const qsizetype line = filter.scanlineBytes();
        const int rows = int(std::min<qsizetype>(first, (deflateWindow + line - 1) / line));
        before.resize(size_t(rows * line));
        filter.filter(first - rows, first, before.data());
        const qsizetype length = std::min<qsizetype>(deflateWindow, qsizetype(before.size()));
        return deflater.setDictionary(before.data() + before.size() - length, length);
    }

    PngRowFilter filter;
    RawDeflater deflater;
    const DeflatePolicy& policy;
    DeflateOutput input;
    DeflateOutput previous; // the batch before, to prime a new stream with
    DeflateOutput before;
    bool used = false;
};

std::vector<Band> splitRows(int height, qsizetype scanlineBytes, int parts) {
    if (parts == PngEncoder::automaticParts) {
        const qsizetype bytes = height * scanlineBytes;
        parts = bytes < parallelBytes ? 1 : int(std::max<qsizetype>(2, bytes / bandBytes));
    }
    parts = std::clamp(parts, 1, height);
    std::vector<Band> bands(static_cast<size_t>(parts));
    for (int i = 0; i < parts; ++i) {
        bands[size_t(i)].first = int(qint64(height) * i / parts);
        bands[size_t(i)].last = int(qint64(height) * (i + 1) / parts);
    }
    bands.back().final = true;
    return bands;
}

// Threads take the bands in order from a shared counter, so neither their number nor their
// timing changes a byte. Should a thread fail to start, the others do its share.
bool deflateBands(const QImage& image, bool withAlpha, const DeflatePolicy& policy,
                  std::vector<Band>& bands) {
    std::atomic<std::size_t> next{0};
    const auto work = [&]() noexcept {
        std::optional<BandWorker> worker;
        for (std::size_t i = next++; i < bands.size(); i = next++) {
            try {
                if (!worker)
                    worker.emplace(image, withAlpha, policy);
            } catch (...) {
                continue; // the band stays failed
            }
            worker->deflate(bands[i]);
        }
    };
    const std::size_t threads = std::min<std::size_t>(
        bands.size(), std::clamp(std::thread::hardware_concurrency(), 1u, maxThreads));
    std::vector<std::thread> helpers;
    helpers.reserve(threads);
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::exception&) {
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return std::all_of(bands.begin(), bands.end(), [](const Band& band) { return band.ok; });
}

void appendU32(QByteArray& out, quint32 value) {
    const quint32 bigEndian = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&bigEndian), 4);
}

// Length, type, the pieces as data, then the CRC of type and data.
void appendChunk(QByteArray& out, const char* type, const std::vector<QByteArrayView>& pieces) {
    qsizetype length = 0;
    for (const QByteArrayView& piece : pieces)
        length += piece.size();
    appendU32(out, quint32(length));
    const qsizetype start = out.size();
    out.append(type, 4);
    for (const QByteArrayView& piece : pieces)
        out.append(piece);
    appendU32(out,
              quint32(libdeflate_crc32(0, out.constData() + start, size_t(out.size() - start))));
}

QByteArray u32Bytes(quint32 value) {
    QByteArray bytes;
    appendU32(bytes, value);
    return bytes;
}

// The iCCP chunk's data: the name, a zero ending it, compression method 0 (zlib), the profile
// compressed. Nothing when zlib runs out of memory.
std::optional<QByteArray> iccpData(const EmbeddedProfile& profile) {
    const auto* icc = reinterpret_cast<const Bytef*>(profile.icc.constData());
    const auto iccBytes = uLong(profile.icc.size());
    uLongf compressedBytes = compressBound(iccBytes);
    QByteArray data = profile.name + QByteArray(2, '\0');
    const qsizetype header = data.size();
    data.resize(header + qsizetype(compressedBytes));
    auto* out = reinterpret_cast<Bytef*>(data.data() + header);
    if (compress2(out, &compressedBytes, icc, iccBytes, Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    data.truncate(header + qsizetype(compressedBytes));
    return data;
}

// The chunks before the image data: signature, IHDR, iCCP when there is a profile, pHYs.
std::optional<QByteArray> headChunks(QSize size, bool withAlpha, double dpi,
                                     const EmbeddedProfile& profile, qsizetype reserve) {
    const quint32 ppm = pixelsPerMetre(dpi);
    const QByteArray ihdr =
        u32Bytes(quint32(size.width())) + u32Bytes(quint32(size.height())) +
        QByteArray::fromRawData(withAlpha ? "\x08\x06\0\0\0" : "\x08\x02\0\0\0", 5);
    const QByteArray phys = u32Bytes(ppm) + u32Bytes(ppm) + QByteArray(1, '\x01');
    std::optional<QByteArray> iccp;
    if (!profile.isEmpty()) {
        iccp = iccpData(profile);
        if (!iccp)
            return std::nullopt;
    }
    const qsizetype iccpLength = iccp ? 12 + iccp->size() : 0;

    QByteArray out;
    out.reserve(8 + 25 + iccpLength + 21 + reserve);
    out.append("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", {ihdr});
    if (iccp)
        appendChunk(out, "iCCP", {*iccp});
    appendChunk(out, "pHYs", {phys});
    return out;
}

std::optional<QByteArray> assemble(QSize size, bool withAlpha, double dpi,
                                   const EmbeddedProfile& profile, int level,
                                   const std::vector<Band>& bands) {
    // CMF 0x78: deflate with a 32 KiB window; FLG 0x5E: level class 1 (levels 2 to 5), or 0x01:
    // level class 0 (fastest); no preset dictionary (the priming stays inside the stream), check
    // bits making it divisible by 31.
    const char zlibHeader[] = {0x78, level < 2 ? '\x01' : '\x5E'};
    uLong adler = bands.front().adler;
    qsizetype idatLength = 2 + 4;
    std::vector<QByteArrayView> idat{QByteArrayView(zlibHeader, 2)};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        if (i > 0)
            adler = adler32_combine(adler, bands[i].adler, z_off_t(bands[i].length));
        idat.emplace_back(bands[i].deflated.data(), qsizetype(bands[i].deflated.size()));
        idatLength += qsizetype(bands[i].deflated.size());
    }
    if (idatLength > INT_MAX)
        return std::nullopt;
    const QByteArray adlerBytes = u32Bytes(quint32(adler));
    idat.emplace_back(adlerBytes);

    std::optional<QByteArray> out = headChunks(size, withAlpha, dpi, profile, 12 + idatLength + 12);
    if (!out)
        return std::nullopt;
    appendChunk(*out, "IDAT", idat);
    appendChunk(*out, "IEND", {});
    return out;
}

// Our filter reads 32-bit pixels; anything else is converted once up front.
QImage packableImage(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
    }
}

// The image as the row filter reads it, and whether it needs an alpha channel.
std::optional<std::pair<QImage, bool>> prepared(const QImage& source, double dpi) {
    if (source.isNull() || !std::isfinite(dpi) || dpi <= 0)
        return std::nullopt;
    QImage image = packableImage(source);
    if (image.isNull())
        return std::nullopt;
    const bool withAlpha = !isOpaque(image);
    // Qt's own conversion, so the file holds the very colours Qt shows for these pixels.
    if (withAlpha && image.format() == QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    const qsizetype scanline = 1 + qsizetype(image.width()) * (withAlpha ? 4 : 3);
    if (scanline > INT_MAX)
        return std::nullopt;
    return std::pair(std::move(image), withAlpha);
}

} // namespace

namespace PngEncoder {

std::optional<QByteArray> encode(const QImage& source, double dpi, int parts,
                                 const EmbeddedProfile& profile, Compression compression) {
    try {
        std::optional<std::pair<QImage, bool>> ready = prepared(source, dpi);
        if (!ready)
            return std::nullopt;
        const auto& [image, withAlpha] = *ready;
        const qsizetype scanline = 1 + qsizetype(image.width()) * (withAlpha ? 4 : 3);
        std::vector<Band> bands = splitRows(image.height(), scanline, parts);
        const DeflatePolicy& policy = deflatePolicy(compression);
        if (!deflateBands(image, withAlpha, policy, bands))
            return std::nullopt;
        return assemble(image.size(), withAlpha, dpi, profile, policy.plain.level, bands);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace PngEncoder
