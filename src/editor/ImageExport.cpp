// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/ImageExport.h"
#include "imageio/ImageEncoder.h"

#include "canvas/EditSession.h"

#include <QFileInfo>
#include <QLocale>

// Settles what an export sends out: which image may leave a session, at what resolution, under
// which default name and in which format. The functions keep no state; the first two ask the
// session, the last two work from their argument alone.
std::optional<ImageRef> exportableImage(EditSession& session) {
    ImageRef image = session.renderedImage();
    const EditState& state = session.state();
    // Getting the base back means failure only when there are items to draw; without items the
    // base is the correct result.
    if (!image || image->isNull() || (!state.items.empty() && image == state.base))
        return std::nullopt;
    return image;
}

double exportDpi(const EditSession& session) {
    // At 2 pixels per point this gives 144.
    return 72.0 * session.pixelsPerPoint();
}

QString defaultName(const QDateTime& captureDate) {
    const QLocale french(QLocale::French, QLocale::France);
    return QStringLiteral("Capture ") +
           french.toString(captureDate.toLocalTime(), QStringLiteral("yyyy-MM-dd 'à' HH.mm.ss"));
}

ImageEncoder::ImageType imageTypeForName(const QString& fileName) {
    // Only the text after the last dot counts, so "a.png.JPG" is a JPEG.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return ImageEncoder::ImageType::jpeg;
    return ImageEncoder::ImageType::png;
}
