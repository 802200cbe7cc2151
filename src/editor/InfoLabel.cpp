// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/InfoLabel.h"

#include <QPainter>

InfoLabel::InfoLabel(QWidget* parent)
    : QLabel(parent) {
    QFont small = font();
    small.setPointSizeF(11);
    setFont(small);
    // A secondary text colour: the window text faded towards the background.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::PlaceholderText));
    setPalette(colours);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize InfoLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void InfoLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
