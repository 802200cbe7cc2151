#include "editor/ImageExport.h"
#include "imageio/ImageEncoder.h"

#include "canvas/CanvasView.h"

#include <QFileInfo>
#include <QLocale>

std::optional<ImageRef> exportableImage(CanvasView& canvas) {
    ImageRef image = canvas.renderedImage();
    const EditState& state = canvas.state();
    if (!image || image->isNull() || (!state.items.empty() && image == state.base))
        return std::nullopt;
    return image;
}

double exportDpi(const CanvasView& canvas) {
    return 72.0 * canvas.pixelsPerPoint();
}

QString defaultName(const QDateTime& captureDate) {
    const QLocale french(QLocale::French, QLocale::France);
    return QStringLiteral("Capture ") +
           french.toString(captureDate.toLocalTime(), QStringLiteral("yyyy-MM-dd 'à' HH.mm.ss"));
}

ImageEncoder::ImageType imageTypeForName(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return ImageEncoder::ImageType::jpeg;
    return ImageEncoder::ImageType::png;
}
