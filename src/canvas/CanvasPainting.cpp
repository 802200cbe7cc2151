// Painting: background, shadow, the image from display-size caches, the live preview of a
// rectangle drag and the crop overlay.
#include "canvas/CanvasGeometry.h"
#include "canvas/CanvasView.h"
#include "canvas/CropOverlay.h"
#include "render/LabelPainter.h"
#include "render/Renderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void CanvasView::paintEvent(QPaintEvent* /*event*/) {
    // The whole view is painted every time; Qt clips it to the region a drag asked for.
    QPainter painter(this);
    if (!painter.isActive())
        return;
    const QRect target = imageRectInWidget();
    // The image covers its rectangle opaquely, so only the margins need the background; filling
    // the whole view first would write every pixel twice.
    const QRegion margins = QRegion(rect()) - QRegion(target & rect());
    for (const QRect& margin : margins)
        painter.fillRect(margin, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
    shadow.paint(painter, target);
    paintImage(painter, target);
    paintPreview(painter);
    if (currentTool == Tool::crop)
        paintCrop(painter);
}

QRect CanvasView::imageRectInWidget() const {
    return CanvasGeometry::rectToWidget(imageRect(), height()).toAlignedRect();
}

QSize CanvasView::deviceSize(const QRect& widgetRect) const {
    const double ratio = devicePixelRatioF();
    return {static_cast<int>(std::lround(widgetRect.width() * ratio)),
            static_cast<int>(std::lround(widgetRect.height() * ratio))};
}

void CanvasView::paintImage(QPainter& painter, const QRect& target) {
    // While a label is dragged the state changes on every event; flattening the full-size
    // image each time is far too slow, so the move is painted at display size. The exact
    // flattened image comes back at the release.
    if (gesture.grabbedLabel() && gesture.hasMoved() && !document.hasRenderedImage()) {
        paintMovingLabel(painter, target);
        return;
    }
    const QImage& copy = displayComposite.scaled(renderedImage(), deviceSize(target));
    if (copy.isNull())
        painter.fillRect(target, Qt::white);
    else
        painter.drawImage(target, copy);
}

void CanvasView::paintMovingLabel(QPainter& painter, const QRect& target) {
    const QSize size = deviceSize(target);
    const std::size_t first = std::min(*gesture.grabbedLabel(), document.state().items.size());
    if (moveLayer.size() != size) {
        moveLayer = displayBase.scaled(document.state().base, size);
        if (moveLayer.isNull()) {
            painter.fillRect(target, Qt::white);
            return;
        }
        QPainter layerPainter(&moveLayer);
        const double scale = viewScale() * devicePixelRatioF();
        paintItems(layerPainter, 0, first, QTransform(scale, 0, 0, -scale, 0, size.height()));
    }
    painter.drawImage(target, moveLayer);
    painter.save();
    painter.setClipRect(target);
    paintItems(painter, first, document.state().items.size(),
               CanvasGeometry::imageToWidget(imageRect(), viewScale(), height()));
    painter.restore();
}

void CanvasView::paintItems(QPainter& painter, std::size_t first, std::size_t last,
                            const QTransform& imageToDevice) {
    const QSizeF size = imageSize();
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setTransform(imageToDevice, true);
    for (std::size_t i = first; i < last; ++i) {
        const Annotation& item = document.state().items[i];
        if (const auto* label = std::get_if<TextAnnotation>(&item))
            paintLabel(painter, *label);
        else if (std::holds_alternative<BlurAnnotation>(item))
            Renderer::draw(item, painter, displayBlurred(), size);
        else
            Renderer::draw(item, painter, QImage(), size);
    }
    painter.restore();
}

void CanvasView::paintLabel(QPainter& painter, const TextAnnotation& label) {
    // Labels go through the renderer's cache of pre-composited label bitmaps, at display size:
    // stroking a halo is the dearest part of painting a label, and during a move only the moved
    // label changes. The painter maps image points by a scale k and a flip, so the label is
    // placed in device pixels as if on a bitmap dy pixels high.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform toDevice = painter.transform() * QTransform::fromScale(ratio, ratio);
    const double k = toDevice.m11();
    const TextAnnotation scaled{label.string,
                                QPointF(k * label.origin.x() + toDevice.dx(), k * label.origin.y()),
                                label.color, k * label.size};
    painter.save();
    painter.resetTransform();
    painter.scale(1 / ratio, 1 / ratio);
    LabelPainter::paintCached(scaled, painter, toDevice.dy());
    painter.restore();
}

const QImage& CanvasView::displayBlurred() {
    document.blurred();
    return displayBlur.scaled(document.blurredImage(), deviceSize(imageRectInWidget()));
}

void CanvasView::paintPreview(QPainter& painter) {
    const bool rectangleTool = currentTool == Tool::highlight || currentTool == Tool::blur;
    const std::optional<QRectF> dragged = gesture.rectangle();
    if (!dragged || !rectangleTool)
        return;
    const QRectF drawn = *dragged;
    const QRectF image = imageRect();
    const double scale = viewScale();
    painter.save();
    painter.setClipRect(imageRectInWidget());
    painter.setTransform(CanvasGeometry::imageToWidget(image, scale, height()), true);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The preview looks as the finished annotation will: drawn by the renderer, from the
    // blurred source at display size.
    if (currentTool == Tool::highlight) {
        document.blurred();
        Renderer::draw(HighlightAnnotation{drawn}, painter, QImage(), imageSize());
    } else {
        Renderer::draw(BlurAnnotation{drawn}, painter, displayBlurred(), imageSize());
    }
    painter.restore();
    if (currentTool != Tool::blur)
        return;
    const QRectF outline = CanvasGeometry::rectToWidget(
        CanvasGeometry::toView(drawn, image, scale).adjusted(0.5, 0.5, -0.5, -0.5), height());
    QPen pen(QColor(255, 255, 255, qRound(0.8 * 255)), 1);
    pen.setDashPattern({4, 3});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline);
    painter.restore();
}

void CanvasView::paintCrop(QPainter& painter) {
    const std::optional<QRectF> dragged = gesture.rectangle();
    const std::optional<QRectF> shown = dragged ? dragged : document.pendingCrop();
    if (!shown)
        return;
    const QRectF image = imageRect();
    CropOverlay::paint(painter, image, CanvasGeometry::toView(*shown, image, viewScale()),
                       shown->size(), !dragged, height());
}
