// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QColor>

class QPalette;

// Contrast between colours as WCAG 2 measures it, and the small adjustments that bring a colour
// taken from the desktop's palette to a contrast that reads, whatever that palette is.
namespace ColorContrast {

// WCAG 2 AA for body text, and for the parts of a control that show its state.
constexpr double readableText = 4.5;
constexpr double visibleShape = 3.0;
// What colours are chosen for: above those minimums, because antialiasing blends glyph stems
// and thin rings into what lies under them, and the pixels on screen must still reach them.
constexpr double textTarget = readableText + 1.0;
constexpr double shapeTarget = visibleShape + 1.0;

// The relative luminance of an sRGB colour, 0 for black to 1 for white; alpha is ignored.
double luminance(const QColor& color);

// (lighter + 0.05) / (darker + 0.05): 1 for equal luminances, 21 for black on white.
double ratio(const QColor& a, const QColor& b);

// `color` with only its lightness moved away from `other`, as little as makes their contrast at
// least `minimum`; the hue and saturation stay, so an accent stays recognisably the accent.
// When that direction cannot reach `minimum`, the other one is tried; failing both, black or
// white, whichever contrasts more.
QColor awayFrom(const QColor& color, const QColor& other, double minimum);

// `over` drawn with its alpha on the opaque `under`.
QColor composite(const QColor& over, const QColor& under);

// The secondary text colour of `palette` (its placeholder text on its window colour) brought to
// readable contrast with the window colour.
QColor secondaryText(const QPalette& palette);

} // namespace ColorContrast
