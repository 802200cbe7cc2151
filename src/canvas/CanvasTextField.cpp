// The inline label editor: a frameless, transparent line edit laid over the image at the
// label's place, in its colour and at its on-screen size.
#include "canvas/CanvasGeometry.h"
#include "canvas/CanvasView.h"
#include "canvas/TextFieldGeometry.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

namespace {

// Keeps one line edit over the image while a label is being typed; a null textField means that
// nothing is being edited. The label's origin and size are held in image pixels, and
// repositionTextField maps them to the widget again after text, font or size changes. Return,
// Enter or a lasting loss of focus turns the text into an annotation with its own undo step, while
// Escape drops it. Both ways end in takeTextField, which detaches the field before it is deleted.
const QString placeholder = QStringLiteral("Votre texte");

// The bold general font at `pixels` widget pixels, which are view points.
QFont fieldFont(double pixels) {
    QFont font;
    font.setBold(true);
    // A zero, negative or non-finite size leaves the font at its default. A tiny one such as 0.3
    // rounds to 0 and is raised to 1, since setPixelSize accepts only sizes above zero.
    if (pixels > 0 && std::isfinite(pixels))
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

void setFieldColor(QLineEdit& field, const QColor& color) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    field.setPalette(palette);
}

} // namespace

void CanvasView::beginTextEditing(const QString& text, QPointF origin) {
    editingOrigin = origin;
    auto* field = new QLineEdit(text, this);
    field->setFrame(false);
    field->setAutoFillBackground(false);
    field->setAttribute(Qt::WA_TranslucentBackground);
    field->setPlaceholderText(placeholder);
    field->installEventFilter(this);
    // The field is as wide as its text, so each change lays it out again. Having `this` as context
    // is what lets takeTextField cut the link with disconnect(this).
    connect(field, &QLineEdit::textChanged, this, [this] { repositionTextField(); });
    // Must be set before the calls below: updateFieldFont and repositionTextField return at once
    // while it is null.
    textField = field;
    updateFieldFont();
    field->show();
    repositionTextField();
    field->setFocus(Qt::OtherFocusReason);
    field->deselect();
    field->setCursorPosition(static_cast<int>(field->text().size()));
}

// Closes the field without keeping its text, and returns it, or null when none was open. The
// returned pointer is valid only until the deferred deletion runs.
QLineEdit* CanvasView::takeTextField() {
    // Cleared before focus moves, so the focus-out that the move causes finds no field.
    QLineEdit* field = textField;
    textField = nullptr;
    if (!field)
        return nullptr;
    setFocus(Qt::OtherFocusReason);
    field->removeEventFilter(this);
    field->disconnect(this);
    field->hide();
    // Deleted later: this may run inside the field's own key or focus event.
    field->deleteLater();
    return field;
}

void CanvasView::commitTextField() {
    if (!textField)
        return;
    // Read first, because takeTextField sets textField to null.
    const QString text = TextFieldGeometry::trimmed(textField->text());
    takeTextField();
    // A label left empty by trimming only closes the field: no annotation and no undo entry.
    if (text.isEmpty())
        return;
    EditState next =
        document.appended(TextAnnotation{text, editingOrigin, editingColor, editingSize});
    // Recorded before setState replaces the state, or undo would return to a state that already
    // has the label.
    document.pushUndo();
    setState(std::move(next));
}

void CanvasView::cancelTextField() {
    takeTextField();
}

void CanvasView::setTextColor(const QColor& color) {
    currentTextColor = color;
    if (textField)
        setFieldColor(*textField, color);
    editingColor = color;
    updateFieldFont();
}

void CanvasView::setTextPointSize(double size) {
    currentTextPointSize = size;
    // Kept in image pixels: 22 points at 2 pixels per point become 44, which updateFieldFont shows
    // as 22 widget pixels at a view scale of 0.5.
    editingSize = size * pixelsPerPoint();
    updateFieldFont();
}

void CanvasView::updateFieldFont() {
    if (!textField)
        return;
    textField->setFont(fieldFont(viewScale() * editingSize));
    setFieldColor(*textField, editingColor);
    repositionTextField();
}

void CanvasView::repositionTextField() {
    if (!textField)
        return;
    const QRectF image = imageRect();
    const double scale = viewScale();
    // For example, image point (100, 40) at scale 0.5, with the image at (20, 10), gives (70, 30).
    // This is still y-up; rectToWidget flips it below.
    const QPointF origin(editingOrigin.x() * scale + image.x(),
                         editingOrigin.y() * scale + image.y());
    // An empty field is measured by its placeholder, so that the hint fits.
    const QString text =
        textField->text().isEmpty() ? textField->placeholderText() : textField->text();
    const QFontMetricsF metrics(textField->font());
    const QSizeF content(metrics.horizontalAdvance(text), metrics.height());
    const QRectF frame =
        CanvasGeometry::rectToWidget(TextFieldGeometry::frame(origin, content), height());
    // The width is rounded up, 80.2 to 81, so that the last character is not cut.
    textField->setGeometry(QRect(
        static_cast<int>(std::lround(frame.x())), static_cast<int>(std::lround(frame.y())),
        static_cast<int>(std::ceil(frame.width())), static_cast<int>(std::lround(frame.height()))));
}

bool CanvasView::eventFilter(QObject* watched, QEvent* event) {
    if (!textField || watched != textField)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitTextField();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancelTextField();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // A menu popping up or another window taking over does not end the editing.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            commitTextField();
    }
    // A focus-out goes on to the field even after a commit, which works because its deletion is
    // only deferred.
    return QWidget::eventFilter(watched, event);
}
