// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/XcbConnection.h"
#include "capture/XcbTopLevel.h"

#include <QImage>
#include <QRect>

#include <optional>

// The pixels of `rect` (desktop coordinates, inside `top`) as `top` paints them on top of the
// stack, on a server that keeps no off-screen copy of windows. When another shown window lies
// over the rectangle, `top` is raised (through the window manager's _NET_RESTACK_WINDOW or
// _NET_ACTIVE_WINDOW, or directly where no window manager runs), the screen is read once
// nothing lies over it any more and the client has drawn again what was uncovered, and the
// window goes back to its place in the stack. Nothing when nothing covers it, or when it could
// not be seen on top, repainted, within about a second.
std::optional<QImage> readRaised(const XcbConnection& connection, const TopLevel& top,
                                 xcb_window_t client, const QRect& rect);
