// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/SelectionModel.h"

#include <QFont>
#include <QImage>
#include <QRegion>

#include <optional>

class QPainter;

// What one screen's overlay shows, in desktop device pixels.
struct OverlayView {
    SelectionMode mode = SelectionMode::area;
    std::optional<QRect> highlight;  // left undimmed, outlined, its size written beside it
    std::optional<QPoint> crosshair; // guides across the screen through this point

    bool operator==(const OverlayView&) const = default;
};

// Paints one screen's overlay over its frozen picture, in the screen's device pixels (origin
// at its top-left corner); the painter must map them one to one onto the target's pixels.
// Repainting only the damage between two views gives the same pixels as painting the second
// view whole, so a drag repaints a few strips of a 4K screen, not all of it.
class OverlayPainter {
public:
    // `frozen` holds the screen's pixels; `screenOrigin` is where it sits on the desktop.
    OverlayPainter(QImage frozen, QPoint screenOrigin, double devicePixelRatio);

    void paint(QPainter& painter, const OverlayView& view, const QRegion& dirty) const;

    // The screen pixels that may differ between the two views.
    QRegion damage(const OverlayView& before, const OverlayView& after) const;

    QRect screenRect() const { return frozen.rect(); }

private:
    std::optional<QRect> localHighlight(const OverlayView& view) const;
    QRegion dimmed(const OverlayView& view) const;
    QRegion decorations(const OverlayView& view) const;
    int outlineWidth(const OverlayView& view) const;
    QRect labelRect(const QRect& highlight, const QString& text) const;
    const QFont& labelFont() const;

    QImage frozen;
    QPoint origin;
    double scale;
    mutable std::optional<QFont> font; // made on first use: loading fonts costs tens of ms
};
