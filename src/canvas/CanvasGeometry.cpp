// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/CanvasGeometry.h"

#include <algorithm>
#include <cmath>

namespace CanvasGeometry {

double viewScale(QSizeF bounds, QSize image, double pixelsPerPoint) {
    // At least 10 points stay available, so the scale remains positive on a canvas smaller than
    // its margins and toImage can divide by it.
    const double availableWidth = std::max(bounds.width() - 2 * margin, 10.0);
    const double availableHeight = std::max(bounds.height() - 2 * margin, 10.0);
    const double fit = std::min(availableWidth / image.width(), availableHeight / image.height());
    // With 2 pixels per point the cap is 0.5, however large the canvas.
    return std::min(fit, 1.0 / pixelsPerPoint);
}

QRectF imageRect(QSizeF bounds, QSize image, double scale) {
    const double w = image.width() * scale;
    const double h = image.height() * scale;
    const double x = (bounds.width() - w) * 0.5;
    const double y = (bounds.height() - h) * 0.5;
    const double left = std::floor(x);
    const double bottom = std::floor(y);
    // The far edges are rounded before subtracting: x = 25.5 and w = 50 give left 25, right 76,
    // width 51.
    return {left, bottom, std::ceil(x + w) - left, std::ceil(y + h) - bottom};
}

QPointF toImage(QPointF view, QRectF imageRect, double scale, QSize image, bool clamp) {
    // Undoes toView, provided both get the same rectangle and scale.
    double x = (view.x() - imageRect.x()) / scale;
    double y = (view.y() - imageRect.y()) / scale;
    if (clamp) {
        // The limit is the width itself, not the last pixel's index, so a drag can reach the
        // image's far edge.
        x = std::min(std::max(x, 0.0), static_cast<double>(image.width()));
        y = std::min(std::max(y, 0.0), static_cast<double>(image.height()));
    }
    return {x, y};
}

QRectF spanned(QPointF a, QPointF b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
            std::abs(a.y() - b.y())};
}

QRectF toView(const QRectF& image, QRectF imageRect, double scale) {
    return {imageRect.x() + scale * image.x(), imageRect.y() + scale * image.y(),
            scale * image.width(), scale * image.height()};
}

QPointF fromWidget(QPointF widget, double height) {
    return {widget.x(), height - widget.y()};
}

QRectF rectToWidget(const QRectF& view, double height) {
    // The upper edge becomes the origin: height 100, y 20 and rectangle height 30 give 50.
    return {view.x(), height - view.y() - view.height(), view.width(), view.height()};
}

QTransform imageToWidget(QRectF imageRect, double scale, double height) {
    // Image y = 0 lands on the rectangle's lower edge, and the negative scale makes y grow upwards
    // from there.
    return QTransform(scale, 0, 0, -scale, imageRect.x(), height - imageRect.y());
}

} // namespace CanvasGeometry
