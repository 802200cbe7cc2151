// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/PointerGesture.h"
#include "canvas/CanvasGeometry.h"

#include <utility>

// Tracks one press, drag and release as a variant holding nothing, a dragged rectangle or a
// grabbed label; calls that do not fit the alternative held have no effect. A factory starts the
// gesture, extendTo() feeds a rectangle and noteMove() a label. release() then reports the outcome
// and leaves the object without a gesture.
PointerGesture PointerGesture::rectangleFrom(QPointF point) {
    PointerGesture gesture;
    gesture.shape = Drag{point, point};
    return gesture;
}

PointerGesture PointerGesture::grab(std::size_t label, QPointF offset) {
    PointerGesture gesture;
    gesture.shape = Grab{label, offset, false};
    return gesture;
}

std::optional<QRectF> PointerGesture::rectangle() const {
    if (const auto* drag = std::get_if<Drag>(&shape))
        return CanvasGeometry::spanned(drag->start, drag->current);
    return std::nullopt;
}

void PointerGesture::extendTo(QPointF point) {
    if (auto* drag = std::get_if<Drag>(&shape))
        drag->current = point;
}

std::optional<std::size_t> PointerGesture::grabbedLabel() const {
    if (const auto* grabbed = std::get_if<Grab>(&shape))
        return grabbed->label;
    return std::nullopt;
}

// Subtracting the offset keeps the grabbed spot under the pointer: offset (5, 3) with the pointer
// at (50, 40) gives origin (45, 37). Without a grab the point comes back unchanged.
QPointF PointerGesture::labelOriginAt(QPointF point) const {
    const auto* grabbed = std::get_if<Grab>(&shape);
    return grabbed ? point - grabbed->offset : point;
}

bool PointerGesture::noteMove() {
    auto* grabbed = std::get_if<Grab>(&shape);
    if (!grabbed || grabbed->moved)
        return false;
    grabbed->moved = true;
    return true;
}

bool PointerGesture::hasMoved() const {
    const auto* grabbed = std::get_if<Grab>(&shape);
    return grabbed && grabbed->moved;
}

PointerGesture::Release PointerGesture::release(QPointF point) {
    // Has to come before the exchange, so that the gesture taken out already holds the final
    // corner.
    extendTo(point);
    const PointerGesture ended = std::exchange(*this, PointerGesture());
    if (const auto* grabbed = std::get_if<Grab>(&ended.shape))
        return {grabbed->moved ? Release::Kind::labelMoved : Release::Kind::labelClicked,
                {},
                grabbed->label};
    const std::optional<QRectF> rect = ended.rectangle();
    if (!rect)
        return {};
    // Both sides must reach the minimum of 3: a 3 by 3 rectangle is kept, a 40 by 2 one is a slip.
    const bool kept = rect->width() >= minimumRectangle && rect->height() >= minimumRectangle;
    return {kept ? Release::Kind::rectangle : Release::Kind::slip, *rect, 0};
}
