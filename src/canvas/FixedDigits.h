// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QPointF>
#include <QString>

class QFontMetricsF;
class QPainter;

// Text whose digits all take the same advance, each centred in a cell as wide as the font's
// widest digit, so a number that changes under the pointer keeps its width and its neighbours
// stay put. Many interface fonts (Cantarell, GNOME's) have proportional digits, and Qt 6.4 offers
// no way to ask for the font's tabular ones.
namespace FixedDigits {

// The width of the widest of 0 to 9.
double digitCell(const QFontMetricsF& metrics);

// The advance of `text` drawn this way.
double width(const QString& text, const QFontMetricsF& metrics);

// Draws `text` from `baseline` (its left end on the baseline) with the painter's font, which
// `metrics` must describe.
void draw(QPainter& painter, QPointF baseline, const QString& text, const QFontMetricsF& metrics);

} // namespace FixedDigits
