// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/CanvasPainter.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/CropOverlay.h"
#include "canvas/EditSession.h"
#include "canvas/PointerGesture.h"
#include "render/LabelPainter.h"
#include "render/Renderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void CanvasPainter::paint(QPainter& painter, const Frame& frame) {
    const QRect target = imageRectInWidget(frame);
    // The image covers its rectangle opaquely, so only the margins need the background; filling
    // the whole view first would write every pixel twice.
    const QRegion margins = QRegion(frame.bounds) - QRegion(target & frame.bounds);
    for (const QRect& margin : margins)
        painter.fillRect(margin, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
    shadow.paint(painter, target);
    paintEdge(painter, target);
    paintImage(painter, frame, target);
    paintPreview(painter, frame);
    if (frame.tool == Tool::crop)
        paintCrop(painter, frame);
}

// A dark screenshot, common on a dark desktop, would melt into the dark surround, where the
// shadow is lost too: a grey hairline just outside the image keeps its edge in sight. Its grey
// stands 3:1 from the surround, so an image edge of any colour differs from one or the other.
void CanvasPainter::paintEdge(QPainter& painter, const QRect& target) {
    const QRegion edge = QRegion(target.adjusted(-1, -1, 1, 1)) - QRegion(target);
    for (const QRect& side : edge)
        painter.fillRect(side, QColor(118, 118, 118));
}

QRect CanvasPainter::imageRectInWidget(const Frame& frame) const {
    return CanvasGeometry::rectToWidget(frame.imageRect, frame.bounds.height()).toAlignedRect();
}

QSize CanvasPainter::deviceSize(const Frame& frame, const QRect& widgetRect) const {
    return {static_cast<int>(std::lround(widgetRect.width() * frame.ratio)),
            static_cast<int>(std::lround(widgetRect.height() * frame.ratio))};
}

void CanvasPainter::paintImage(QPainter& painter, const Frame& frame, const QRect& target) {
    // While a label is dragged the state changes on every event; flattening the full-size
    // image each time is far too slow, so the move is painted at display size. The exact
    // flattened image comes back at the release.
    if (frame.gesture.grabbedLabel() && frame.gesture.hasMoved() &&
        !frame.session.hasRenderedImage()) {
        paintMovingLabel(painter, frame, target);
        return;
    }
    const QImage& copy =
        displayComposite.scaled(frame.session.renderedImage(), deviceSize(frame, target));
    if (copy.isNull())
        painter.fillRect(target, Qt::white);
    else
        painter.drawImage(target, copy);
}

void CanvasPainter::paintMovingLabel(QPainter& painter, const Frame& frame, const QRect& target) {
    const QSize size = deviceSize(frame, target);
    const EditState& state = frame.session.state();
    const std::size_t first = std::min(*frame.gesture.grabbedLabel(), state.items.size());
    if (moveLayer.size() != size) {
        moveLayer = displayBase.scaled(state.base, size);
        if (moveLayer.isNull()) {
            painter.fillRect(target, Qt::white);
            return;
        }
        QPainter layerPainter(&moveLayer);
        const double scale = frame.scale * frame.ratio;
        paintItems(layerPainter, frame, 0, first,
                   QTransform(scale, 0, 0, -scale, 0, size.height()));
    }
    painter.drawImage(target, moveLayer);
    painter.save();
    painter.setClipRect(target);
    paintItems(painter, frame, first, state.items.size(),
               CanvasGeometry::imageToWidget(frame.imageRect, frame.scale, frame.bounds.height()));
    painter.restore();
}

void CanvasPainter::paintItems(QPainter& painter, const Frame& frame, std::size_t first,
                               std::size_t last, const QTransform& imageToDevice) {
    const QSizeF size = frame.session.imageSize();
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setTransform(imageToDevice, true);
    for (std::size_t i = first; i < last; ++i) {
        const Annotation& item = frame.session.state().items[i];
        if (const auto* label = std::get_if<TextAnnotation>(&item))
            paintLabel(painter, *label);
        else if (std::holds_alternative<BlurAnnotation>(item))
            Renderer::draw(item, painter, displayBlurred(frame), size);
        else
            Renderer::draw(item, painter, QImage(), size);
    }
    painter.restore();
}

void CanvasPainter::paintLabel(QPainter& painter, const TextAnnotation& label) {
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

const QImage& CanvasPainter::displayBlurred(const Frame& frame) {
    frame.session.blurred();
    return displayBlur.scaled(frame.session.blurredImage(),
                              deviceSize(frame, imageRectInWidget(frame)));
}

void CanvasPainter::paintPreview(QPainter& painter, const Frame& frame) {
    const bool rectangleTool = frame.tool == Tool::highlight || frame.tool == Tool::blur;
    const std::optional<QRectF> dragged = frame.gesture.rectangle();
    if (!dragged || !rectangleTool)
        return;
    const QRectF drawn = *dragged;
    const QRectF image = frame.imageRect;
    const double scale = frame.scale;
    const double height = frame.bounds.height();
    const QSize imageSize = frame.session.imageSize();
    painter.save();
    painter.setClipRect(imageRectInWidget(frame));
    painter.setTransform(CanvasGeometry::imageToWidget(image, scale, height), true);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The preview looks as the finished annotation will: drawn by the renderer, from the
    // blurred source at display size.
    if (frame.tool == Tool::highlight) {
        frame.session.blurred();
        Renderer::draw(HighlightAnnotation{drawn}, painter, QImage(), imageSize);
    } else {
        Renderer::draw(BlurAnnotation{drawn}, painter, displayBlurred(frame), imageSize);
    }
    painter.restore();
    if (frame.tool != Tool::blur)
        return;
    const QRectF outline = CanvasGeometry::rectToWidget(
        CanvasGeometry::toView(drawn, image, scale).adjusted(0.5, 0.5, -0.5, -0.5), height);
    QPen pen(QColor(255, 255, 255, qRound(0.8 * 255)), 1);
    pen.setDashPattern({4, 3});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline);
    painter.restore();
}

void CanvasPainter::paintCrop(QPainter& painter, const Frame& frame) {
    const std::optional<QRectF> dragged = frame.gesture.rectangle();
    const std::optional<QRectF> shown = dragged ? dragged : frame.session.pendingCrop();
    if (!shown)
        return;
    CropOverlay::paint(painter, frame.imageRect,
                       CanvasGeometry::toView(*shown, frame.imageRect, frame.scale), shown->size(),
                       !dragged, frame.bounds.height());
}
