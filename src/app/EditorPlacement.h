// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where a new editor window goes, frames included, in screen coordinates: the first one centred
// on the screen's available area; each next one a step right and down from the newest editor
// still open, so that the newer never hides the older's title. When that step would leave the
// available area, the cascade starts again from its top-left corner. A window that fits nowhere,
// or whose newest neighbour is on another screen, is centred.
namespace EditorPlacement {

// The offset between two editors when the window manager's title bar is not known, or smaller.
constexpr int defaultStep = 28;

// The top-left corner of the new window's frame.
QPoint position(QSize frame, QRect available, std::optional<QRect> newestOpen,
                int step = defaultStep);

} // namespace EditorPlacement
