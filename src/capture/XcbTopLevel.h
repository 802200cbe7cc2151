// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/XcbConnection.h"

#include <QRect>

#include <cstdint>
#include <optional>

// The root's child that holds a client window: the window manager's frame around it, or the
// client itself where no window manager reparents. Its outer rectangle (border included) is on
// the desktop, in device pixels.
struct TopLevel {
    xcb_window_t id = XCB_NONE;
    QRect outer;
    std::uint8_t depth = 0;
    xcb_visualid_t visual = 0;
};

// Nothing when `client` is gone, is the root or is not shown.
std::optional<TopLevel> readTopLevel(const XcbConnection& connection, xcb_window_t client);
