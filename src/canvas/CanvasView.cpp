// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/CanvasView.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/LabelHitTest.h"
#include "render/Renderer.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The system red of the label colour swatches.
QColor systemRed() {
    return QColor(255, 59, 48);
}

std::optional<Tool> toolForLetter(const QString& letter) {
    if (letter == QLatin1String("t"))
        return Tool::text;
    if (letter == QLatin1String("h") || letter == QLatin1String("s"))
        return Tool::highlight;
    if (letter == QLatin1String("f") || letter == QLatin1String("b"))
        return Tool::blur;
    if (letter == QLatin1String("r") || letter == QLatin1String("c"))
        return Tool::crop;
    return std::nullopt;
}

} // namespace

CanvasView::CanvasView(ImageRef image, double pixelsPerPoint, QWidget* parent)
    : QWidget(parent)
    , document(std::move(image), pixelsPerPoint)
    , currentTextColor(systemRed())
    , labelEditor(
          this,
          [this] {
              return LabelEditor::Placement{imageRect(), viewScale(),
                                            static_cast<double>(height())};
          },
          systemRed(), pixelsPerPoint * currentTextPointSize) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CanvasView::~CanvasView() = default;

void CanvasView::setState(EditState state) {
    document.setState(std::move(state));
    showState();
}

void CanvasView::showState() {
    if (!keepMoveLayer)
        canvasPainter.dropMoveLayer();
    update();
    notifyStateChange();
}

void CanvasView::notifyStateChange() {
    if (onStateChange)
        onStateChange();
}

void CanvasView::undo() {
    commitTextField();
    if (!document.undo())
        return;
    // The owner hears of the dropped crop, then of the state, as when each is set alone.
    update();
    notifyStateChange();
    showState();
}

void CanvasView::redo() {
    if (document.redo())
        showState();
}

double CanvasView::viewScale() const {
    return CanvasGeometry::viewScale(size(), imageSize(), pixelsPerPoint());
}

QRectF CanvasView::imageRect() const {
    return CanvasGeometry::imageRect(size(), imageSize(), viewScale());
}

QPointF CanvasView::toImage(QPointF view, bool clamp) const {
    return CanvasGeometry::toImage(view, imageRect(), viewScale(), imageSize(), clamp);
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The image moved: the field follows its label, the cursor its new rectangle. The field's
    // font keeps its size until the next font update.
    labelEditor.place();
    updateCursor(lastPointer);
}

void CanvasView::setTool(Tool tool) {
    currentTool = tool;
    if (tool != Tool::crop)
        setPendingCrop(std::nullopt);
    commitTextField();
    updateCursor(lastPointer);
    update();
    notifyStateChange();
}

void CanvasView::setTextColor(const QColor& color) {
    currentTextColor = color;
    labelEditor.setColor(color);
}

void CanvasView::setTextPointSize(double size) {
    currentTextPointSize = size;
    labelEditor.setSize(size * pixelsPerPoint());
}

void CanvasView::commitTextField() {
    const std::optional<TextAnnotation> label = labelEditor.close();
    if (!label || label->string.isEmpty())
        return;
    EditState next = document.appended(*label);
    document.pushUndo();
    setState(std::move(next));
}

bool CanvasView::eventFilter(QObject* watched, QEvent* event) {
    if (!labelEditor.isField(watched))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitTextField();
            return true;
        }
        if (key == Qt::Key_Escape) {
            labelEditor.close();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // A menu popping up or another window taking over does not end the editing.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            commitTextField();
    }
    return QWidget::eventFilter(watched, event);
}

void CanvasView::setPendingCrop(std::optional<QRectF> rect) {
    document.setPendingCrop(rect);
    update();
    notifyStateChange();
}

void CanvasView::cancelCrop() {
    setPendingCrop(std::nullopt);
}

void CanvasView::applyCrop() {
    if (!document.pendingCrop())
        return;
    const bool cut = document.applyCrop();
    update();
    notifyStateChange();
    if (cut)
        showState();
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
    // Return, Enter and Escape act whatever modifiers are held.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (document.pendingCrop())
            applyCrop();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && document.pendingCrop()) {
        cancelCrop();
        event->accept();
        return;
    }
    const auto commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const std::optional<Tool> tool =
        key == Qt::Key_Escape || (event->modifiers() & commandModifiers)
            ? std::nullopt
            : toolForLetter(event->text().toLower());
    if (!tool) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The owner selects the tool in its toolbar and assigns it; the letter is used up either way.
    if (onToolShortcut)
        onToolShortcut(*tool);
    event->accept();
}

void CanvasView::paintEvent(QPaintEvent* /*event*/) {
    // The whole view is painted every time; Qt clips it to the region a drag asked for.
    QPainter painter(this);
    if (!painter.isActive())
        return;
    canvasPainter.paint(painter, {document, gesture, currentTool, rect(), imageRect(), viewScale(),
                                  devicePixelRatioF()});
}

// Pointer editing: rectangles for highlight, blur and crop; grabbing, moving and reopening labels.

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
    if (labelEditor.isOpen()) {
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
    const double size = currentTextPointSize * pixelsPerPoint();
    labelEditor.setColor(currentTextColor);
    labelEditor.setSize(size);
    // The pressed point lies halfway up the new line.
    const double line =
        Renderer::textBounds(QStringLiteral("Ag"), QPointF(0, 0), currentTextColor, size).height();
    labelEditor.open(QString(), QPointF(point.x(), point.y() - line * 0.5));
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
        canvasPainter.dropMoveLayer();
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
    labelEditor.setColor(label.color);
    labelEditor.setSize(label.size);
    labelEditor.open(label.string, label.origin);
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
