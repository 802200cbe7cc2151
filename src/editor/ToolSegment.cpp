// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/ToolSegment.h"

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
}
