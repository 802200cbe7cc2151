// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/LabelHitTest.h"
#include "render/Renderer.h"

namespace LabelHitTest {

bool containsHalfOpen(const QRectF& rect, QPointF point) {
    return rect.width() > 0 && rect.height() > 0 && point.x() >= rect.x() &&
           point.x() < rect.x() + rect.width() && point.y() >= rect.y() &&
           point.y() < rect.y() + rect.height();
}

std::optional<std::size_t> labelAt(const std::vector<Annotation>& items, QPointF point) {
    // The last label is drawn on top, so it wins where labels overlap.
    for (std::size_t i = items.size(); i-- > 0;) {
        const auto* label = std::get_if<TextAnnotation>(&items[i]);
        if (!label)
            continue;
        const QRectF bounds =
            Renderer::textBounds(label->string, label->origin, label->color, label->size);
        const QRectF grabbable = bounds.adjusted(-grabMargin, -grabMargin, grabMargin, grabMargin);
        if (containsHalfOpen(grabbable, point))
            return i;
    }
    return std::nullopt;
}

} // namespace LabelHitTest
