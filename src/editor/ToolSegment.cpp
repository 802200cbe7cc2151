// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/ToolSegment.h"

#include "editor/ColorContrast.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

ToolSegment::ToolSegment(QWidget* parent)
    : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Shrinkable down to the label alone; the bar's other controls keep their size.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ToolSegment::minimumSizeHint() const {
    // As QToolButton measures a label-only button: the text with a space either side, grown by
    // the style's frame and margins.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    option.text = text();
    const QSize label = fontMetrics().size(Qt::TextShowMnemonic, text());
    const QSize contents(label.width() + 2 * fontMetrics().horizontalAdvance(QLatin1Char(' ')),
                         label.height());
    const QSize size = style()->sizeFromContents(QStyle::CT_ToolButton, &option, contents, this);
    return {size.width(), sizeHint().height()};
}

bool ToolSegment::showsIcon() const {
    return width() >= sizeHint().width();
}

void ToolSegment::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (!showsIcon()) {
        option.toolButtonStyle = Qt::ToolButtonTextOnly;
        // The option may hold the label already cut to the width left beside the symbol.
        option.text = text();
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    if (isChecked())
        painter.fillRect(selectionMark(), selectionMarkColor(palette()));
}

// Styles tell the pressed segment by a face a shade darker than the others, which a dark palette
// makes all but invisible: a bar in the accent colour under the label says which tool is on.
QRect ToolSegment::selectionMark() const {
    const int inset = 4;
    return {inset, height() - inset - 1, width() - 2 * inset, 2};
}

QColor ToolSegment::selectionMarkColor(const QPalette& palette) {
    return ColorContrast::awayFrom(palette.color(QPalette::Highlight),
                                   palette.color(QPalette::Button), ColorContrast::shapeTarget);
}
