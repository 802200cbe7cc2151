// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/ColorSwatch.h"
#include "editor/ColorContrast.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const int side = 22;

// A grey that stands out from the bar, so that a white disc stays visible on a light bar and a
// black one on a dark bar.
QColor outlineColor(const QPalette& palette) {
    return ColorContrast::awayFrom(QColor(142, 142, 147), palette.color(QPalette::Window),
                                   ColorContrast::shapeTarget);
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
    // One device pixel, drawn just inside the disc's edge so that it covers whole pixels rather
    // than two half-tinted ones: a half pixel of grey is lost on a bar of nearly the disc's colour.
    const double hairline = std::max(0.5, 1.0 / devicePixelRatioF());
    painter.setPen(QPen(outlineColor(palette()), hairline));
    const double inset = hairline / 2;
    painter.drawEllipse(disc.adjusted(inset, inset, -inset, -inset));
    if (selected) {
        const QColor ring =
            ColorContrast::awayFrom(palette().color(QPalette::Highlight),
                                    palette().color(QPalette::Window), ColorContrast::shapeTarget);
        painter.setPen(QPen(ring, 2));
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
