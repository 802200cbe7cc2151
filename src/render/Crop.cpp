// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Renderer {

std::optional<QImage> crop(const QImage& image, const QRectF& rect) {
    const QRectF r = rect.normalized();
    if (image.isNull() || !std::isfinite(r.x()) || !std::isfinite(r.y()) ||
        !std::isfinite(r.width()) || !std::isfinite(r.height()))
        return std::nullopt;
    // Made integral outwards, then cut to the image, all in doubles so that huge values cannot
    // overflow an int before they are clamped.
    const double width = image.width(), height = image.height();
    const double left = std::max(std::floor(r.x()), 0.0);
    const double right = std::min(std::ceil(r.x() + r.width()), width);
    const double bottom = std::max(std::floor(r.y()), 0.0);
    const double top = std::min(std::ceil(r.y() + r.height()), height);
    if (!(right - left >= 2) || !(top - bottom >= 2))
        return std::nullopt;
    // Stored rows run from the top of the image down.
    const QRect rows(int(left), int(height - top), int(right - left), int(top - bottom));
    QImage cut = image.copy(rows);
    if (cut.isNull())
        return std::nullopt;
    return cut;
}

} // namespace Renderer
