// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/OverlayLabel.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace {

// Sizes and draws a text on its plate, with font, padding and corners scaled by one ratio; image()
// reuses size() and paint(), so both routes look alike.
const QColor plateColor(0, 0, 0, 190);

} // namespace

OverlayLabel::OverlayLabel(double devicePixelRatio)
    : font(QGuiApplication::font())
    , scale(devicePixelRatio) {
    // Set in pixels, so the ratio counts once: 13 at ratio 1, 20 at 1.5.
    font.setPixelSize(int(std::lround(13 * scale)));
}

QSize OverlayLabel::size(const QString& text) const {
    const int padding = int(std::lround(6 * scale));
    // Height gets one padding, split by paint()'s centring: at ratio 2, a 100 × 30 text needs 124
    // × 42.
    return QFontMetrics(font).size(0, text) + QSize(2 * padding, padding);
}

void OverlayLabel::paint(QPainter& painter, const QRect& rect, const QString& text) const {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(plateColor);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawRoundedRect(rect, 4 * scale, 4 * scale);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

QImage OverlayLabel::image(const QString& text) const {
    QImage plate(size(text), QImage::Format_ARGB32_Premultiplied);
    // A new QImage is uninitialised; unfilled, the corners outside the rounding would show
    // garbage.
    plate.fill(Qt::transparent);
    QPainter painter(&plate);
    paint(painter, plate.rect(), text);
    return plate;
}
