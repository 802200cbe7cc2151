// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/ClipboardImage.h"
#include "imageio/EmbeddedProfile.h"
#include "imageio/ImageEncoder.h"

#include <QBuffer>
#include <QClipboard>
#include <QColorSpace>
#include <QGuiApplication>
#include <QImageWriter>

#include <cmath>

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

} // namespace

ClipboardImage::ClipboardImage(QByteArray png, ImageRef image, double dpi)
    : pngBytes(std::move(png))
    , source(std::move(image))
    , resolution(dpi) {}

QStringList ClipboardImage::formats() const {
    return {pngType, tiffType};
}

bool ClipboardImage::hasFormat(const QString& mimeType) const {
    return mimeType == pngType || mimeType == tiffType;
}

QVariant ClipboardImage::retrieveData(const QString& mimeType, QMetaType) const {
    if (mimeType == pngType)
        return pngBytes;
    if (mimeType == tiffType)
        return tiff();
    return {};
}

// The TIFF records the same resolution as the PNG, so a reader that sizes images in points
// gets width / pixels-per-point, and the PNG's colour profile or none. Qt's writer embeds the
// profile of any valid colour space, sRGB included, so the image is given exactly the PNG's.
QByteArray ClipboardImage::tiff() const {
    if (!tiffBytes.isEmpty() || !source)
        return tiffBytes;
    QImage image = *source;
    const int perMetre = static_cast<int>(std::lround(resolution / 0.0254));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    const EmbeddedProfile profile = embeddedProfile(image.colorSpace());
    image.setColorSpace(profile.isEmpty() ? QColorSpace()
                                          : QColorSpace::fromIccProfile(profile.icc));
    QBuffer buffer(&tiffBytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    if (!writer.write(image))
        tiffBytes.clear();
    return tiffBytes;
}

bool ClipboardImage::copy(const ImageRef& image, double dpi) {
    std::optional<QByteArray> png = ImageEncoder::encode(*image, ImageEncoder::ImageType::png, dpi);
    if (!png)
        return false;
    QGuiApplication::clipboard()->setMimeData(new ClipboardImage(std::move(*png), image, dpi));
    return true;
}
