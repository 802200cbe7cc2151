// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "model/Annotation.h"

#include <QColor>
#include <QFont>
#include <QSizeF>

class QPainter;

namespace LabelPainter {

// Glyph outlines are taken at this pixel size and scaled to a label's size: QFont sizes are whole
// pixels, or points tied to the paint device's resolution, while labels are sized in fractional
// image pixels. Unhinted outlines scale exactly.
inline constexpr int referencePixelSize = 1024;

QFont referenceFont();

// The halo is traced, not filled, with a line this percentage of the label's size wide.
inline constexpr double haloWidthPercent = 8.0;

// Black at 0.8 for light colours (brightness > 0.75 and saturation < 0.5), white at 0.95 otherwise.
QColor haloColor(const QColor& color);

// The layout box of `string` at the reference size; lines after a line break stack downwards.
QSizeF referenceBox(const QFont& font, const QString& string);

// Draws the label's halo, then its glyphs, through the painter's transform (image coordinates,
// y up; scaling and translation only).
void paint(const TextAnnotation& label, QPainter& painter);

// The same for a painter with no transform on a bitmap `imageHeight` pixels high, through a
// cache of pre-composited label bitmaps: stroking the halo is by far the dearest part of a
// flattening, and most labels survive from one edit to the next.
void paintCached(const TextAnnotation& label, QPainter& pixelPainter, double imageHeight);

} // namespace LabelPainter
