#include "canvas/CanvasView.h"
#include "canvas/CanvasGeometry.h"
#include "render/Renderer.h"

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
    , editState{std::move(image), {}}
    , pointDensity(pixelsPerPoint)
    , currentTextColor(systemRed())
    , editingColor(systemRed()) {
    editingSize = pointDensity * currentTextPointSize;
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
    editState = std::move(state);
    composite.reset();
    if (!keepMoveLayer)
        moveLayer = QImage();
    update();
    notifyStateChange();
}

void CanvasView::notifyStateChange() {
    if (onStateChange)
        onStateChange();
}

EditState CanvasView::appended(Annotation item) const {
    EditState next = editState;
    next.items.push_back(std::move(item));
    return next;
}

void CanvasView::pushUndo() {
    history.push(editState);
}

void CanvasView::undo() {
    commitTextField();
    std::optional<EditState> previous = history.undo(editState);
    if (!previous)
        return;
    setPendingCrop(std::nullopt);
    setState(std::move(*previous));
}

void CanvasView::redo() {
    std::optional<EditState> next = history.redo(editState);
    if (next)
        setState(std::move(*next));
}

QSize CanvasView::imageSize() const {
    return editState.base ? editState.base->size() : QSize(0, 0);
}

ImageRef CanvasView::renderedImage() {
    if (composite)
        return composite;
    if (editState.items.empty())
        composite = editState.base;
    else
        composite = Renderer::render(editState, blurred());
    return composite;
}

const QImage& CanvasView::blurred() {
    // Keyed by the identity of the base image: a crop, or an undo or redo across one, brings
    // another object; editing annotations never does.
    if (!blurredBase || blurredSource != editState.base) {
        blurredBase = Renderer::makeBlurred(editState.base);
        blurredSource = editState.base;
        ++blurCount;
    }
    static const QImage none;
    return blurredBase ? *blurredBase : none;
}

double CanvasView::viewScale() const {
    return CanvasGeometry::viewScale(size(), imageSize(), pointDensity);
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
    crop = rect;
    update();
    notifyStateChange();
}

void CanvasView::cancelCrop() {
    setPendingCrop(std::nullopt);
}

void CanvasView::applyCrop() {
    if (!crop)
        return;
    const ImageRef flattened = renderedImage();
    std::optional<QImage> cropped;
    if (flattened)
        cropped = Renderer::crop(*flattened, *crop);
    setPendingCrop(std::nullopt);
    if (!cropped)
        return;
    EditState next{makeImageRef(std::move(*cropped)), {}};
    pushUndo();
    setState(std::move(next));
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
    // Return, Enter and Escape act whatever modifiers are held.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (crop)
            applyCrop();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && crop) {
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
