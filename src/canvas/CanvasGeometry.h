// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

// Where the image sits in the canvas, and the conversions between the canvas's points and image
// pixels. Everything here is in y-up view coordinates (origin at the lower-left corner of the
// canvas), except the two functions that meet Qt's y-down widget coordinates.
namespace CanvasGeometry {

// The margin kept free around the image on each side, in view points.
inline constexpr double margin = 20;

// The image is shrunk to fit the canvas inside the margins, but never shown larger than its
// natural size of one image pixel per 1 / pixelsPerPoint points.
double viewScale(QSizeF bounds, QSize image, double pixelsPerPoint);

// The centred image rectangle with its edges pushed out to whole points (floor of the minimum
// edges, ceiling of the maximum ones): it may be up to two points larger than image × scale.
QRectF imageRect(QSizeF bounds, QSize image, double scale);

// A view point as an image point; with `clamp` limited to (0, 0)–(W, H).
QPointF toImage(QPointF view, QRectF imageRect, double scale, QSize image, bool clamp);

// The rectangle spanned by two points, whatever their order.
QRectF spanned(QPointF a, QPointF b);

// An image rectangle as a view rectangle.
QRectF toView(const QRectF& image, QRectF imageRect, double scale);

// Qt's widget positions (y down) as view points (y up) and back, for a canvas `height` high.
QPointF fromWidget(QPointF widget, double height);
QRectF rectToWidget(const QRectF& view, double height);

// The painter transform that maps image coordinates onto the widget.
QTransform imageToWidget(QRectF imageRect, double scale, double height);

} // namespace CanvasGeometry
