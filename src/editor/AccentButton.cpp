// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/AccentButton.h"
#include "editor/ColorContrast.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// Paints a push button in the palette's highlight colour while keeping its text readable.
// colorsFor derives the face and text pair from the current palette, and both the icon and the
// painting go through it, so symbol and label share one colour. Palette and state changes arrive
// in changeEvent, which has updateSymbol redraw the icon; paintEvent works the colours out afresh
// each time.
const double faceContrast = ColorContrast::textTarget;

// `face` moved `percent` further from `text`: a hovered or pressed face only gains contrast.
QColor deepened(const QColor& face, const QColor& text, int percent) {
    // The factor works on the HSV value: 18 percent takes a value of 236 down to 200 under light
    // text.
    const bool lightText = ColorContrast::luminance(text) > ColorContrast::luminance(face);
    return lightText ? face.darker(100 + percent) : face.lighter(100 + percent);
}

} // namespace

AccentButton::Colors AccentButton::colorsFor(const QPalette& palette) {
    QColor text = palette.color(QPalette::HighlightedText);
    text.setAlpha(255);
    const QColor face =
        ColorContrast::awayFrom(palette.color(QPalette::Highlight), text, faceContrast);
    // A text colour no face can stand out from (a mid grey) gives way to black or white.
    if (ColorContrast::ratio(face, text) < faceContrast)
        text = ColorContrast::awayFrom(text, face, faceContrast);
    return {face, text};
}

AccentButton::AccentButton(EditorIcon icon, const QString& title, QWidget* parent)
    : QPushButton(title, parent)
    , symbol(icon) {
    updateSymbol();
}

void AccentButton::clearSymbol() {
    // With the symbol gone, updateSymbol returns early and a later palette change cannot bring the
    // icon back.
    symbol.reset();
    setIcon(QIcon());
}

void AccentButton::updateSymbol() {
    const QColor text = colorsFor(palette()).text;
    // The null check lets the first call set an icon even if the stored colour already matches.
    if (!symbol || (text == symbolColor && !icon().isNull()))
        return;
    symbolColor = text;
    setIcon(editorIcon(*symbol, text));
}

void AccentButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    const QEvent::Type type = event->type();
    // Activation and enabling switch the palette's colour group, so the text colour can change
    // without a PaletteChange.
    if (type == QEvent::PaletteChange || type == QEvent::ActivationChange ||
        type == QEvent::StyleChange || type == QEvent::EnabledChange)
        updateSymbol();
}

void AccentButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const Colors colors = colorsFor(palette());
    QColor face = colors.face;
    if (isDown())
        face = deepened(face, colors.text, 18);
    else if (option.state & QStyle::State_MouseOver)
        face = deepened(face, colors.text, 6);

    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the one-pixel outline falls on whole pixels: a 100x30 button gets a 99x29
    // rectangle.
    const QRectF bevel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(face.darker(125), 1));
    painter.setBrush(face);
    painter.drawRoundedRect(bevel, 4, 4);
    if (option.state & QStyle::State_HasFocus) {
        QColor ring = colors.text;
        ring.setAlphaF(0.8f);
        painter.setPen(QPen(ring, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bevel.adjusted(2, 2, -2, -2), 3, 3);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Only the option's copy of the palette is changed, so the style draws the label in our colour
    // and no PaletteChange follows.
    option.palette.setColor(QPalette::ButtonText, colors.text);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}
