// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <optional>
#include <variant>

// One pointer gesture on the canvas, in image coordinates: a rectangle dragged from the pressed
// point (highlight, blur, crop), or a text label grabbed at an offset from its origin and
// perhaps moved. A default gesture is none. The view owns one and asks it what a release means.
class PointerGesture {
public:
    // Rectangles narrower or lower than this, in image pixels, are taken for slips.
    static constexpr double minimumRectangle = 3;

    // What a release leaves the view to do.
    struct Release {
        enum class Kind { nothing, rectangle, slip, labelMoved, labelClicked };
        Kind kind = Kind::nothing;
        QRectF rect;           // rectangle and slip: the rectangle spanned at the release
        std::size_t label = 0; // labelMoved and labelClicked: the grabbed label's index
    };

    PointerGesture() = default;
    static PointerGesture rectangleFrom(QPointF point);
    static PointerGesture grab(std::size_t label, QPointF offset);

    // The rectangle spanned so far; none unless a rectangle is being dragged.
    std::optional<QRectF> rectangle() const;
    // Moves the dragged rectangle's free corner; ignored by any other gesture.
    void extendTo(QPointF point);

    // The grabbed label's index; none unless a label is grabbed.
    std::optional<std::size_t> grabbedLabel() const;
    // Where the grabbed label's origin goes with the pointer at `point`.
    QPointF labelOriginAt(QPointF point) const;
    // Records a move of the grabbed label; true for the first one, which starts an undo step.
    bool noteMove();
    bool hasMoved() const;

    // Ends the gesture with the button released at `point`. A rectangle ends there even if no
    // move was seen before (merged moves on a busy machine must not shrink it to its first
    // point); a grabbed label that never moved is clicked, which reopens it.
    Release release(QPointF point);

private:
    struct Drag {
        QPointF start;
        QPointF current;
    };
    struct Grab {
        std::size_t label;
        QPointF offset;
        bool moved;
    };
    std::variant<std::monostate, Drag, Grab> shape;
};
