// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/SelectionModel.h"

#include <algorithm>

namespace {

// The rectangle between two pixel corners; the order of the corners does not matter.
QRect spanned(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

} // namespace

SelectionModel::SelectionModel(const QRect& desktop_, std::vector<WindowFrame> windowsTopFirst,
                               SelectionMode mode)
    : desktop(desktop_)
    , windows(std::move(windowsTopFirst))
    , currentMode(mode) {}

// The topmost window under `point` that shows on the desktop.
const WindowFrame* SelectionModel::windowAt(QPoint point) const {
    for (const WindowFrame& window : windows) {
        if (window.rect.contains(point))
            return (window.rect & desktop).isEmpty() ? nullptr : &window;
    }
    return nullptr;
}

std::optional<QRect> SelectionModel::highlight() const {
    if (currentMode == SelectionMode::window) {
        const WindowFrame* window = lastPointer ? windowAt(*lastPointer) : nullptr;
        return window ? std::optional(window->rect & desktop) : std::nullopt;
    }
    if (!anchor || !lastPointer)
        return std::nullopt;
    const QRect rect = spanned(*anchor, *lastPointer) & desktop;
    return rect.isEmpty() ? std::nullopt : std::optional(rect);
}

void SelectionModel::movePointer(QPoint point) {
    lastPointer = point;
}

void SelectionModel::press(QPoint point) {
    lastPointer = point;
    anchor = point;
}

std::optional<QRect> SelectionModel::release(QPoint point) {
    lastPointer = point;
    // A button pressed before the overlay came up chooses nothing when it is let go over it.
    if (!anchor)
        return std::nullopt;
    const std::optional<QRect> rect = highlight();
    anchor.reset();
    const WindowFrame* window = currentMode == SelectionMode::window ? windowAt(point) : nullptr;
    chosen = window ? std::optional(*window) : std::nullopt;
    return rect;
}

void SelectionModel::toggleMode() {
    if (isDragging())
        return;
    currentMode = currentMode == SelectionMode::area ? SelectionMode::window : SelectionMode::area;
}
