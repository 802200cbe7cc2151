// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// The crop tool's overlay: the image dimmed outside the crop rectangle, a dashed border, the
// rule-of-thirds lines and a label with the rectangle's size in pixels.
namespace CropOverlay {

// "640 × 481 px", with "   ↩︎ pour valider" appended for a rectangle waiting to be applied.
QString sizeLabel(QSizeF cropPixels, bool pending);

// The font of the size label: the general font, medium weight, 11 pixels.
QFont labelFont();

// The size of the laid-out label: its digits at one fixed advance (FixedDigits), so that the
// label keeps its width while a drag changes the numbers.
QSizeF labelTextSize(const QString& text);

// The lower-left corner of the label's background (y-up view coordinates): above the crop
// rectangle `crop`, or just inside its top edge when it would leave a view `viewHeight` high.
QPointF labelPosition(const QRectF& crop, QSizeF label, double viewHeight);

// Paints the overlay for the crop rectangle `crop` (y-up view coordinates) over the image
// rectangle `image`, on a painter in widget coordinates of a view `viewHeight` high.
void paint(QPainter& painter, const QRectF& image, const QRectF& crop, QSizeF cropPixels,
           bool pending, double viewHeight);

} // namespace CropOverlay
