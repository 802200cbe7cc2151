// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/LabelEditor.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/TextFieldGeometry.h"

#include <QFontMetricsF>
#include <QLineEdit>

#include <cmath>
#include <utility>

namespace {

// Runs the inline label field from opening to closing. The label's origin, colour and size are
// kept in image terms, and each placement turns them into widget geometry with a freshly asked
// image rectangle and scale. Opening, restyling and typing all end in place(), which measures the
// text in the field's current font, so the font has to be set before the field is placed. Closing
// hands back the text together with the stored origin, colour and size.
const QString placeholder = QStringLiteral("Votre texte");

// The bold general font at `pixels` widget pixels, which are view points.
QFont fieldFont(double pixels) {
    QFont font;
    font.setBold(true);
    // A zero, negative or non-finite size leaves the default font size, as rounding infinity or
    // NaN gives nothing usable. A tiny positive one such as 0.3 rounds to 0 and is raised to 1,
    // because Qt refuses a pixel size of 0.
    if (pixels > 0 && std::isfinite(pixels))
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

// Starts from the field's own palette so that the other roles, such as the selection colours, stay
// as they are.
void setFieldColor(QLineEdit& field, const QColor& color) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    field.setPalette(palette);
}

} // namespace

LabelEditor::LabelEditor(QWidget* owner, std::function<Placement()> placementOf,
                         QColor initialColor, double initialSize)
    : canvas(owner)
    , placement(std::move(placementOf))
    , color(initialColor)
    , size(initialSize) {}

LabelEditor::~LabelEditor() {
    // An open field dies with the canvas; its last focus-out must not reach a canvas that is
    // half destroyed.
    if (field)
        field->removeEventFilter(canvas);
}

// Without the test for an open field, a null `object` would compare equal to the null pointer of a
// closed one.
bool LabelEditor::isField(const QObject* object) const {
    return field && object == field;
}

void LabelEditor::setColor(const QColor& newColor) {
    color = newColor;
    restyle();
}

void LabelEditor::setSize(double newSize) {
    size = newSize;
    restyle();
}

// Call it with no field open, since `field` is overwritten here.
void LabelEditor::open(const QString& text, QPointF labelOrigin) {
    origin = labelOrigin;
    auto* opened = new QLineEdit(text, canvas);
    opened->setFrame(false);
    opened->setAutoFillBackground(false);
    opened->setAttribute(Qt::WA_TranslucentBackground);
    opened->setPlaceholderText(placeholder);
    opened->installEventFilter(canvas);
    // The canvas is the connection's context object, which is what lets close() cut it with
    // disconnect(canvas).
    QObject::connect(opened, &QLineEdit::textChanged, canvas, [this] { place(); });
    // Set before restyle() and place(), which do nothing while `field` is null.
    field = opened;
    restyle();
    opened->show();
    place();
    opened->setFocus(Qt::OtherFocusReason);
    // Reopened text is left unselected with the cursor at its end, so typing adds to it instead of
    // replacing it.
    opened->deselect();
    opened->setCursorPosition(static_cast<int>(opened->text().size()));
}

std::optional<TextAnnotation> LabelEditor::close() {
    // Cleared before focus moves, so the focus-out that the move causes finds no field.
    QLineEdit* closing = std::exchange(field, nullptr);
    if (!closing)
        return std::nullopt;
    const QString text = TextFieldGeometry::trimmed(closing->text());
    canvas->setFocus(Qt::OtherFocusReason);
    // The field lives on until the event loop deletes it, so its events and text changes are cut
    // off from the canvas now.
    closing->removeEventFilter(canvas);
    closing->disconnect(canvas);
    closing->hide();
    // Deleted later: this may run inside the field's own key or focus event.
    closing->deleteLater();
    return TextAnnotation{text, origin, color, size};
}

void LabelEditor::restyle() {
    if (!field)
        return;
    // A label of size 24 shown at scale 0.5 gets a 12 pixel font.
    field->setFont(fieldFont(placement().scale * size));
    setFieldColor(*field, color);
    place();
}

void LabelEditor::place() {
    if (!field)
        return;
    const Placement where = placement();
    // With the image at (20, 10) and scale 0.5, a label origin of (100, 40) lands at (70, 30) in
    // the view.
    const QPointF viewOrigin(origin.x() * where.scale + where.imageRect.x(),
                             origin.y() * where.scale + where.imageRect.y());
    // An empty field is measured by its placeholder, which would otherwise be cut off.
    const QString text = field->text().isEmpty() ? field->placeholderText() : field->text();
    const QFontMetricsF metrics(field->font());
    const QSizeF content(metrics.horizontalAdvance(text), metrics.height());
    const QRectF frame = CanvasGeometry::rectToWidget(TextFieldGeometry::frame(viewOrigin, content),
                                                      where.canvasHeight);
    // The width is rounded up, 84.2 to 85, so that rounding never takes room from the text.
    field->setGeometry(QRect(
        static_cast<int>(std::lround(frame.x())), static_cast<int>(std::lround(frame.y())),
        static_cast<int>(std::ceil(frame.width())), static_cast<int>(std::lround(frame.height()))));
}
