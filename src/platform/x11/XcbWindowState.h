// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <xcb/xcb.h>

// The ICCCM state a window manager keeps on each client window it manages (WM_STATE), and the
// round trip that makes a reading of it current.
namespace XcbWindowState {

// Returns once the server has handled every request sent before on `connection`.
void roundTrip(xcb_connection_t* connection);

// True when no window manager manages `window`: it has no WM_STATE, or one that says withdrawn.
// Reading the property is a round trip as well. A window that no longer exists counts as
// withdrawn.
bool withdrawn(xcb_connection_t* connection, xcb_window_t window);

} // namespace XcbWindowState
