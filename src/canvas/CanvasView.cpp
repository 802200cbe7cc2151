#include "canvas/CanvasView.h"
#include "canvas/CanvasGeometry.h"

#include <QKeyEvent>
#include <QLineEdit>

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
    , editingColor(systemRed()) {
    editingSize = pixelsPerPoint * currentTextPointSize;
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CanvasView::~CanvasView() {
    // An open field dies with the canvas; its last focus-out must not reach a canvas that is
    // half destroyed.
    if (textField)
        textField->removeEventFilter(this);
}

void CanvasView::setState(EditState state) {
    document.setState(std::move(state));
    showState();
}

void CanvasView::showState() {
    if (!keepMoveLayer)
        moveLayer = QImage();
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
    repositionTextField();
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
