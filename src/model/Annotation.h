// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <variant>

// Annotations are immutable values in image coordinates: pixels of the base image, origin at its
// lower-left corner, y growing upwards. A QRectF here is (x, y, width, height) with (x, y) its
// lower-left corner, so QRectF::top() is the rectangle's *lower* edge; use y() and y() + height().

// The area tinted with the highlight colour in multiply mode.
struct HighlightAnnotation {
    QRectF rect;
};

// The area in which the blurred copy of the base image shows instead of the image.
struct BlurAnnotation {
    QRectF rect;
};

// One text label. `origin` is the lower-left corner of its layout box; `size` is the font size
// in image pixels.
struct TextAnnotation {
    QString string;
    QPointF origin;
    QColor color;
    double size = 0;
};

// The three alternatives, in this order.
using Annotation = std::variant<HighlightAnnotation, BlurAnnotation, TextAnnotation>;
