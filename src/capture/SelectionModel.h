// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/WindowFrame.h"

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

enum class SelectionMode { area, window };

// What the user is pointing at while choosing what to capture, in desktop device pixels. Plain
// logic: the overlay windows feed it pointer positions and show what it answers.
//
// Area mode: a press starts a rectangle, moves stretch it, the release ends it. A rectangle
// covers the pixels from the press up to, not including, the release point, cut to the
// desktop; an empty one (a click) is dropped and the user may drag again.
// Window mode: the topmost window under the pointer is highlighted; a press and release over it
// choose its rectangle (frame included) cut to the desktop, and chosenWindow() then names it.
class SelectionModel {
public:
    SelectionModel(const QRect& desktop, std::vector<WindowFrame> windowsTopFirst,
                   SelectionMode mode);

    SelectionMode mode() const { return currentMode; }
    // A button is down: the mode cannot change until it is released.
    bool isDragging() const { return anchor.has_value(); }
    std::optional<QPoint> pointer() const { return lastPointer; }

    // What stays undimmed: the rectangle being dragged, or the window under the pointer.
    std::optional<QRect> highlight() const;

    void movePointer(QPoint point);
    void press(QPoint point);
    // The chosen rectangle, or nothing when the user should go on choosing.
    std::optional<QRect> release(QPoint point);
    // Switches between area and window mode, except in the middle of a drag.
    void toggleMode();
    // The window whose rectangle the last release chose; nothing after an area was chosen.
    std::optional<WindowFrame> chosenWindow() const { return chosen; }

private:
    const WindowFrame* windowAt(QPoint point) const;

    QRect desktop;
    std::vector<WindowFrame> windows;
    SelectionMode currentMode;
    std::optional<QPoint> lastPointer;
    std::optional<QPoint> anchor;
    std::optional<WindowFrame> chosen;
};
