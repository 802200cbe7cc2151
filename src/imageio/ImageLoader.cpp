// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageLoader.h"

#include "imageio/BmpImage.h"
#include "imageio/DecodeLimits.h"
#include "imageio/ImageResolution.h"
#include "imageio/JpegDecoder.h"
#include "imageio/LibpngDecoder.h"
#include "imageio/PngDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {

// What 16384 × 16384 needs at 8 bytes per pixel (16-bit RGBA), in MiB. Qt 6.4 refuses
// anything above 128 MiB by default, counting every format at 32 bits per pixel at least.
constexpr int allocationLimitMiB = 2048;
// Qt's own default, for a reader that cannot state the image's size before decoding it (MNG):
// nothing has been checked against isDecodableSize(), and a 97-byte MNG stating a frame of
// 131077 × 2053 pixels kept the raised limit busy for six seconds before failing.
constexpr int unknownSizeLimitMiB = 128;

constexpr double referenceDpi = 72; // one pixel per point
// A stated resolution above 7200 dpi (100 pixels per point) is taken as garbage, like no
// resolution at all: honoured, it would shrink the editor window and every label to nothing.
constexpr double maxDpi = 7200;

// Qt 6.4 keeps the allocation limit per process, not per reader: this sets it for one read and
// puts the previous one back. The check is never turned on where someone turned it off (0).
class AllocationLimit {
public:
    explicit AllocationLimit(int mebibytes)
        : previous(QImageReader::allocationLimit()) {
        if (previous != 0)
            QImageReader::setAllocationLimit(mebibytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int previous;
};

// RGB32 and premultiplied ARGB32 are what QPainter draws from and onto fastest; grey, palette,
// 16-bit and straight-alpha images are converted once here rather than at every paint.
QImage inPaintFormat(QImage image) {
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
        return image;
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    return image;
}

quint8 byteAt(QByteArrayView bytes, qsizetype at) {
    return static_cast<quint8>(bytes[at]);
}

// Qt's GIF reader returns a first frame cut short as far as it got. A whole one runs to the
// terminator of its data blocks.
bool gifFirstFrameIsWhole(QByteArrayView bytes) {
    const auto colourTableSize = [](quint8 fields) {
        return fields & 0x80 ? 3 << ((fields & 7) + 1) : 0;
    };
    // Past a run of data blocks and its empty terminator; -1 when the data ends first.
    const auto skipBlocks = [&](qsizetype at) -> qsizetype {
        while (at >= 0 && at < bytes.size()) {
            const quint8 length = byteAt(bytes, at);
            at += 1 + length;
            if (length == 0)
                return at;
        }
        return -1;
    };
    constexpr qsizetype screenDescriptorEnd = 13;
    constexpr qsizetype imageDescriptorSize = 10;
    if (bytes.size() < screenDescriptorEnd)
        return false;
    qsizetype at = screenDescriptorEnd + colourTableSize(byteAt(bytes, 10));
    while (at >= 0 && at < bytes.size()) {
        const quint8 introducer = byteAt(bytes, at);
        if (introducer == 0x21) { // extension: a label, then data blocks
            at = skipBlocks(at + 2);
        } else if (introducer == 0x2C) { // the first image
            if (at > bytes.size() - imageDescriptorSize)
                return false;
            const quint8 fields = byteAt(bytes, at + imageDescriptorSize - 1);
            // Past the descriptor, its colour table and the LZW code size.
            return skipBlocks(at + imageDescriptorSize + colourTableSize(fields) + 1) >= 0;
        } else {
            return false;
        }
    }
    return false;
}

// Whether the first image's data is all there, for the formats whose reader would otherwise
// return a partial image as if whole.
bool firstImageIsWhole(const QByteArray& format, QByteArrayView bytes) {
    return format != "gif" || gifFirstFrameIsWhole(bytes);
}

double densityFromDpi(std::optional<double> dpi) {
    // !(x > 0) also refuses NaN.
    if (!dpi || !(*dpi > 0) || *dpi > maxDpi)
        return 1;
    return std::max(*dpi / referenceDpi, 1.0);
}

} // namespace

namespace {

// Qt's reader, for the formats other than PNG and JPEG. A null image when it fails.
QImage readWithQt(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes); // shares the bytes, no copy
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // The stored pixels as they are: no EXIF rotation, which would also swap the axes that the
    // stored resolution speaks of.
    reader.setAutoTransform(false);
    if (!firstImageIsWhole(reader.format(), bytes))
        return {};
    // Refuse an absurd header before anything is allocated; a reader that cannot tell the size
    // decodes under Qt's default limit and is judged afterwards.
    const QSize announced = reader.size();
    if (announced.isValid() && !isDecodableSize(announced))
        return {};
    const AllocationLimit limit(announced.isValid() ? allocationLimitMiB : unknownSizeLimitMiB);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

// Screenshots are 8-bit RGB(A) PNGs, which the fast path decodes several times quicker than
// Qt's reader, to the same image. libpng takes every other PNG and libjpeg every JPEG, as Qt's
// reader would by their signatures, and both give every kind exactly (16-bit colour keys, which
// Qt 6.4 gets wrong, included) and judge a damaged file by the decoder's own account. The
// capture tool's file for the app, a plain 32-bit BMP, is taken as it is, without a copy.
QImage decodeFirstImage(const QByteArray& bytes, std::shared_ptr<const void> owner) {
    if (std::optional<QImage> bmp = BmpImage::read(bytes, std::move(owner)))
        return std::move(*bmp);
    PngDecoding png = decodePng(bytes);
    if (png.outcome == PngDecoding::Outcome::decoded)
        return std::move(png.image);
    if (png.outcome == PngDecoding::Outcome::refused)
        return {};
    if (bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)))
        return LibpngDecoder::decode(bytes);
    if (bytes.startsWith(QByteArrayView("\xFF\xD8", 2)))
        return JpegDecoder::decode(bytes);
    return readWithQt(bytes);
}

} // namespace

std::optional<LoadedImage> decodeImage(const QByteArray& bytes, double minPixelsPerPoint) {
    return decodeImage(bytes, std::make_shared<const QByteArray>(bytes), minPixelsPerPoint);
}

std::optional<LoadedImage> decodeImage(QByteArrayView view, std::shared_ptr<const void> owner,
                                       double minPixelsPerPoint) {
    // The decoders take a QByteArray; this one only points at the bytes, for this call.
    const QByteArray bytes = QByteArray::fromRawData(view.data(), view.size());
    if (bytes.isEmpty())
        return std::nullopt;
    QImage image = decodeFirstImage(bytes, std::move(owner));
    if (image.isNull() || !isDecodableSize(image.size()))
        return std::nullopt;
    image = inPaintFormat(std::move(image));
    if (image.isNull())
        return std::nullopt;
    const double density = densityFromDpi(storedHorizontalDpi(bytes));
    return LoadedImage{makeImageRef(std::move(image)), std::max(density, minPixelsPerPoint)};
}

ImageHead judgeImageHead(const QByteArray& head) {
    QBuffer buffer;
    buffer.setData(head);
    if (!buffer.open(QIODevice::ReadOnly))
        return ImageHead::notAnImage;
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return ImageHead::notAnImage;
    const QSize stated = reader.size();
    return !stated.isValid() || isDecodableSize(stated) ? ImageHead::mayDecode
                                                        : ImageHead::tooLarge;
}
