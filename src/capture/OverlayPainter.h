// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/OverlayLabel.h"
#include "capture/SelectionModel.h"

#include <QImage>
#include <QRegion>

#include <future>
#include <optional>

class QPainter;

// What one screen's overlay shows, in desktop device pixels.
struct OverlayView {
    SelectionMode mode = SelectionMode::area;
    std::optional<QRect> highlight;  // left undimmed, outlined, its size written beside it
    std::optional<QPoint> crosshair; // the pointer: guides, magnifier and position in area mode

    bool operator==(const OverlayView&) const = default;
};

// Paints one screen's overlay over its frozen picture, in the screen's device pixels (origin
// at its top-left corner); the painter must map them one to one onto the target's pixels.
// The whole screen is dimmed but the highlight; a hint says what to do, on the pointer's
// screen, away from the pointer and the selection; in area mode a magnifier beside the pointer
// shows the frozen pixels under it, with the pointer's position until a drag shows the size.
// Repainting only the damage between two views gives the same pixels as painting the second
// view whole, so a drag repaints a few strips of a 4K screen, not all of it.
class OverlayPainter {
public:
    // `frozen` holds the screen's pixels; `screenOrigin` is where it sits on the desktop. The
    // hints are drawn on another thread at once: the first frame shows one, and fonts take
    // tens of milliseconds to load, better spent while the overlay window comes up.
    OverlayPainter(QImage frozen, QPoint screenOrigin, double devicePixelRatio);

    void paint(QPainter& painter, const OverlayView& view, const QRegion& dirty) const;

    // The screen pixels that may differ between the two views.
    QRegion damage(const OverlayView& before, const OverlayView& after) const;

    QRect screenRect() const { return frozen.rect(); }

    // Where the hint and the magnifier go for a view, in the screen's device pixels; none when
    // not shown.
    std::optional<QRect> hintRect(const OverlayView& view) const;
    std::optional<QRect> magnifierRect(const OverlayView& view) const; // with its position label

private:
    struct Hints {
        QImage area;
        QImage window;
    };

    std::optional<QRect> localHighlight(const OverlayView& view) const;
    std::optional<QPoint> localPointer(const OverlayView& view) const;
    QRegion dimmed(const OverlayView& view) const;
    QRegion decorations(const OverlayView& view) const;
    int outlineWidth(const OverlayView& view) const;
    int scaled(double logicalPixels) const;
    QRect sizeLabelRect(const QRect& highlight, const QString& text) const;
    QSize magnifierSize() const;
    std::optional<QString> positionText(const OverlayView& view) const;
    void paintMagnifier(QPainter& painter, const OverlayView& view) const;
    const QImage& hint(SelectionMode mode) const;
    const OverlayLabel& label() const;

    QImage frozen;
    QPoint origin;
    double scale;
    std::shared_future<Hints> hints;
    mutable std::optional<OverlayLabel> labelMaker; // made on first use, on the painting thread
};
