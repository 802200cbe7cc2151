// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/WindowFrame.h"
#include "capture/XcbConnection.h"

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

// The outer rectangles of the viewable top-level windows on the desktop (device pixels),
// topmost first, frames included. They come from the window manager's stacking list and each
// client's frame extents; the root's child under the pointer would be the frame, not the
// client. Without a window manager that keeps the list, the root's mapped children stand in.
// Read before our overlays exist, so they are never among them.
std::vector<WindowFrame> readWindowFrames(const XcbConnection& connection);

// The outer rectangle of one of those windows as it is now; nothing once it is gone or hidden.
std::optional<QRect> readWindowFrame(const XcbConnection& connection, xcb_window_t window);

// Where the pointer is on the desktop, if it is on our screen.
std::optional<QPoint> readPointer(const XcbConnection& connection);
