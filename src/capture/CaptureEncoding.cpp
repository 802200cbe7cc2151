// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/CaptureEncoding.h"

#include "imageio/BmpImage.h"
#include "imageio/EmbeddedProfile.h"
#include "imageio/PngEncoder.h"

#include <QColorSpace>

CaptureFileUse captureFileUse(QByteArrayView variable) {
    return variable == QByteArrayView("private") ? CaptureFileUse::readOnceByApp
                                                 : CaptureFileUse::kept;
}

CaptureFileUse captureFileUseFromEnvironment() {
    return captureFileUse(qgetenv("PIXELMARQUE_CAPTURE_FILE"));
}

std::vector<QByteArrayView> CaptureBytes::pieces() const {
    std::vector<QByteArrayView> all{head};
    if (!rows.isNull())
        all.emplace_back(reinterpret_cast<const char*>(rows.constBits()), rows.sizeInBytes());
    return all;
}

namespace {

// The image's rows one right after the other, as a BMP lays them out: a part of a wider
// picture, whose rows sit apart in memory, is copied out; a whole screen is taken as it is.
QImage contiguousRgb32(const QImage& image) {
    QImage rows = image.format() == QImage::Format_RGB32
                      ? image
                      : image.convertToFormat(QImage::Format_RGB32);
    if (rows.bytesPerLine() != qsizetype(rows.width()) * 4)
        rows = rows.copy();
    return rows;
}

} // namespace

std::optional<CaptureBytes> encodeCapture(const QImage& image, double dpi, CaptureFileUse use) {
    CaptureBytes bytes;
    if (use == CaptureFileUse::readOnceByApp) {
        if (std::optional<QByteArray> header = BmpImage::header(image.size(), dpi)) {
            bytes.head = std::move(*header);
            bytes.rows = contiguousRgb32(image);
            if (bytes.rows.isNull())
                return std::nullopt;
            return bytes;
        }
    }
    // Screenshots are untagged, so this is empty, as for any file the app saves from them.
    const EmbeddedProfile profile = embeddedProfile(image.colorSpace());
    std::optional<QByteArray> png =
        PngEncoder::encode(image, dpi, PngEncoder::automaticParts, profile,
                           use == CaptureFileUse::readOnceByApp ? PngEncoder::Compression::fast
                                                                : PngEncoder::Compression::small);
    if (!png)
        return std::nullopt;
    bytes.head = std::move(*png);
    return bytes;
}
