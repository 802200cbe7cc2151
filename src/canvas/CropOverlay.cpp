// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/CropOverlay.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/FixedDigits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace CropOverlay {

using CanvasGeometry::rectToWidget;

// Draws the crop overlay in two layers, first the frame and then the size label above it.
// Rectangles arrive in y-up view coordinates and are flipped by rectToWidget just before drawing,
// while the crop's size in pixels is passed separately, so the label's numbers do not depend on
// the zoom. The label is built in steps: its font gives the metrics, these and the text give its
// size, and the size decides its place. The painter's state is saved and restored around it all.
QString sizeLabel(QSizeF cropPixels, bool pending) {
    // std::round takes halves away from zero, as the label is meant to.
    QString text = QStringLiteral("%1 \u00D7 %2 px")
                       .arg(static_cast<qlonglong>(std::round(cropPixels.width())))
                       .arg(static_cast<qlonglong>(std::round(cropPixels.height())));
    if (pending)
        text += QStringLiteral("   \u21A9\uFE0E pour valider");
    return text;
}

QFont labelFont() {
    QFont font;
    font.setWeight(QFont::Medium);
    // View points are widget pixels here, so 11 points are 11 pixels at any screen density.
    font.setPixelSize(11);
    return font;
}

QSizeF labelTextSize(const QString& text) {
    const QFontMetricsF metrics(labelFont());
    return {FixedDigits::width(text, metrics), metrics.height()};
}

QPointF labelPosition(const QRectF& crop, QSizeF label, double viewHeight) {
    const double top = crop.y() + crop.height();
    double y = top + 4;
    // The extra 4 is the padding that paintLabel adds to the height. In a view 600 high with a
    // label 14 high, a crop top at 560 gives y 564, ending at 582. A top at 590 would end at 612,
    // so y becomes 568, inside the crop.
    if (y + label.height() + 4 > viewHeight)
        y = top - label.height() - 8;
    return {crop.x(), y};
}

namespace {

void paintFrame(QPainter& painter, const QRectF& image, const QRectF& crop, double viewHeight) {
    const QRectF v = rectToWidget(crop, viewHeight);
    QPainterPath dimmed;
    // The crop lies within the image, so it is covered twice and odd-even filling leaves it clear;
    // the rest is covered once and dimmed.
    dimmed.setFillRule(Qt::OddEvenFill);
    dimmed.addRect(rectToWidget(image, viewHeight));
    dimmed.addRect(v);
    painter.fillPath(dimmed, QColor(0, 0, 0, qRound(0.55 * 255)));

    QPen border(Qt::white, 1);
    // Dash lengths count in pen widths, here 6 pixels drawn and 4 left out.
    border.setDashPattern({6, 4});
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width, so the line stays inside the rectangle instead of
    // straddling its edge.
    painter.drawRect(v.adjusted(0.5, 0.5, -0.5, -0.5));

    // The thirds in the order they are drawn in: vertical, horizontal, vertical, horizontal;
    // y-up thirds counted from the bottom edge.
    painter.setPen(QPen(QColor(255, 255, 255, qRound(0.3 * 255)), 1));
    const double bottom = v.bottom();
    for (int third = 1; third <= 2; ++third) {
        const double x = v.left() + third * v.width() / 3;
        painter.drawLine(QPointF(x, v.top()), QPointF(x, v.bottom()));
        // Widget y grows downwards, hence the subtraction: a bottom of 330 and a height of 300
        // give 230, then 130.
        const double y = bottom - third * v.height() / 3;
        painter.drawLine(QPointF(v.left(), y), QPointF(v.right(), y));
    }
}

void paintLabel(QPainter& painter, const QRectF& crop, const QString& text, double viewHeight) {
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const QSizeF size = labelTextSize(text);
    const QPointF corner = labelPosition(crop, size, viewHeight);
    // The text box below is inset by half of these margins, 5 and 2, which centres it.
    const QRectF background(corner.x(), corner.y(), size.width() + 10, size.height() + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(0.7 * 255)));
    painter.drawRoundedRect(rectToWidget(background, viewHeight), 4, 4);

    const QRectF textBox(corner.x() + 5, corner.y() + 2, size.width(), size.height());
    const QRectF widgetBox = rectToWidget(textBox, viewHeight);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The top of the box plus the ascent is the text's baseline.
    FixedDigits::draw(painter, QPointF(widgetBox.left(), widgetBox.top() + metrics.ascent()), text,
                      metrics);
}

} // namespace

void paint(QPainter& painter, const QRectF& image, const QRectF& crop, QSizeF cropPixels,
           bool pending, double viewHeight) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintFrame(painter, image, crop, viewHeight);
    paintLabel(painter, crop, sizeLabel(cropPixels, pending), viewHeight);
    painter.restore();
}

} // namespace CropOverlay
