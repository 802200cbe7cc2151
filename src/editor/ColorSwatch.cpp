// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/ColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const int side = 22;

// A mid grey, so that a white disc stays visible on a light background and a black one on a
// dark background.
QColor outlineColor() {
    QColor gray(142, 142, 147);
    gray.setAlphaF(0.6f);
    return gray;
}

} // namespace

ColorSwatch::ColorSwatch(const QColor& color, const QString& name, QWidget* parent)
    : QWidget(parent)
    , swatchColor(color) {
    setFixedSize(side, side);
    setToolTip(name);
    setAccessibleName(name);
}

void ColorSwatch::setSelected(bool isSelected) {
    selected = isSelected;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, side, side);
    const QRectF disc = bounds.adjusted(3, 3, -3, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(swatchColor);
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outlineColor(), 0.5));
    painter.drawEllipse(disc);
    if (selected) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawEllipse(bounds.adjusted(1, 1, -1, -1));
    }
}

void ColorSwatch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (onClick)
        onClick(this);
}
