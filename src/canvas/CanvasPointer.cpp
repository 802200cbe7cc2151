// Pointer editing: rectangles for highlight, blur and crop; grabbing, moving and reopening labels.
#include "canvas/CanvasGeometry.h"
#include "canvas/CanvasView.h"
#include "canvas/LabelHitTest.h"
#include "render/Renderer.h"

#include <QMouseEvent>

void CanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(event->position(), 1);
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt reports the second press of a double click here instead of as a press.
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    press(event->position(), 2);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    updateCursor(event->position());
    if (event->buttons() & Qt::LeftButton)
        drag(event->position());
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    release(event->position());
}

void CanvasView::press(QPointF widgetPosition, int clickCount) {
    // Taking focus ends an open field's editing, and its focus-out commits it; when the window
    // is inactive no focus-out comes, and the press only commits.
    setFocus(Qt::MouseFocusReason);
    if (textField) {
        commitTextField();
        return;
    }
    // A press always starts a new gesture, even if the last one never saw its release.
    gesture = PointerGesture();
    const QPointF view = CanvasGeometry::fromWidget(widgetPosition, height());
    const QPointF point = toImage(view, true);
    switch (currentTool) {
    case Tool::crop:
        if (clickCount == 2 && document.pendingCrop() &&
            LabelHitTest::containsHalfOpen(*document.pendingCrop(), point)) {
            applyCrop();
            return;
        }
        [[fallthrough]];
    case Tool::highlight:
    case Tool::blur:
        gesture = PointerGesture::rectangleFrom(point);
        return;
    case Tool::text:
        pressText(view, point);
        return;
    }
}

void CanvasView::pressText(QPointF view, QPointF point) {
    const QPointF unclamped = toImage(view, false);
    if (const auto hit = LabelHitTest::labelAt(document.state().items, unclamped)) {
        gesture = PointerGesture::grab(
            *hit, point - std::get<TextAnnotation>(document.state().items[*hit]).origin);
        return;
    }
    if (!LabelHitTest::containsHalfOpen(imageRect(), view))
        return;
    editingColor = currentTextColor;
    editingSize = currentTextPointSize * pixelsPerPoint();
    // The pressed point lies halfway up the new line.
    const double line =
        Renderer::textBounds(QStringLiteral("Ag"), QPointF(0, 0), editingColor, editingSize)
            .height();
    beginTextEditing(QString(), QPointF(point.x(), point.y() - line * 0.5));
}

void CanvasView::drag(QPointF widgetPosition) {
    const QPointF point = toImage(CanvasGeometry::fromWidget(widgetPosition, height()), true);
    const std::optional<std::size_t> label = gesture.grabbedLabel();
    if (label && *label < document.state().items.size() &&
        std::holds_alternative<TextAnnotation>(document.state().items[*label])) {
        moveLabel(*label, point);
        return;
    }
    if (!gesture.rectangle())
        return;
    if (currentTool == Tool::crop) {
        gesture.extendTo(point); // the dimming covers the whole image
        update();
        return;
    }
    // Only the preview changes: repaint where it was and where it is now.
    const QRect before = previewBounds();
    gesture.extendTo(point);
    update(before | previewBounds());
}

QRect CanvasView::previewBounds() const {
    const std::optional<QRectF> drawn = gesture.rectangle();
    if (!drawn)
        return {};
    const QRectF view = CanvasGeometry::toView(*drawn, imageRect(), viewScale());
    // A little wider for antialiased edges and the dashed outline.
    return CanvasGeometry::rectToWidget(view, height()).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void CanvasView::moveLabel(std::size_t index, QPointF point) {
    if (gesture.noteMove())
        document.pushUndo();
    EditState next = document.state();
    auto& label = std::get<TextAnnotation>(next.items[index]);
    label.origin = gesture.labelOriginAt(point);
    // Only the grabbed label changes, so the layer of what lies below it stays valid.
    keepMoveLayer = true;
    setState(std::move(next));
    keepMoveLayer = false;
}

void CanvasView::release(QPointF widgetPosition) {
    // A rectangle ends where the button is released: on a busy machine the moves before it may
    // have been merged away, and the drag must not shrink to its first point.
    const PointerGesture::Release ended =
        gesture.release(toImage(CanvasGeometry::fromWidget(widgetPosition, height()), true));
    using Kind = PointerGesture::Release::Kind;
    switch (ended.kind) {
    case Kind::nothing:
        return;
    case Kind::labelMoved:
        // Painting goes back from the move layer to the exact flattened image.
        moveLayer = QImage();
        update();
        return;
    case Kind::labelClicked:
        openLabel(ended.label);
        return;
    case Kind::rectangle:
        finishRectangle(ended.rect);
        update();
        return;
    case Kind::slip:
        update();
        return;
    }
}

void CanvasView::finishRectangle(const QRectF& rect) {
    EditState next;
    switch (currentTool) {
    case Tool::highlight:
        next = document.appended(HighlightAnnotation{rect});
        break;
    case Tool::blur:
        next = document.appended(BlurAnnotation{rect});
        break;
    case Tool::crop:
        setPendingCrop(rect);
        return;
    case Tool::text:
        return;
    }
    document.pushUndo();
    setState(std::move(next));
}

void CanvasView::openLabel(std::size_t index) {
    if (index >= document.state().items.size())
        return;
    const auto* found = std::get_if<TextAnnotation>(&document.state().items[index]);
    if (!found)
        return;
    const TextAnnotation label = *found;
    EditState next = document.state();
    next.items.erase(next.items.begin() + static_cast<std::ptrdiff_t>(index));
    document.pushUndo();
    setState(std::move(next));
    editingColor = label.color;
    editingSize = label.size;
    beginTextEditing(label.string, label.origin);
}

void CanvasView::updateCursor(std::optional<QPointF> widgetPosition) {
    lastPointer = widgetPosition;
    if (!widgetPosition) {
        unsetCursor();
        return;
    }
    const QPointF view = CanvasGeometry::fromWidget(*widgetPosition, height());
    if (!LabelHitTest::containsHalfOpen(imageRect(), view))
        unsetCursor();
    else
        setCursor(currentTool == Tool::text ? Qt::IBeamCursor : Qt::CrossCursor);
}
