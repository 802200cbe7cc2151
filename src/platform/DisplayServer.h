// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

class QWindow;

// What the display server shows, as opposed to what was asked of it. Hiding a window or
// repainting an icon only queues requests; on X11 a reparenting window manager takes the frame
// around a hidden window down only once it has seen the window go, and until then the title bar
// is still on the screen, where a grab of the screen finds it.
namespace DisplayServer {

// Returns once the display server has handled every request Qt sent so far: one round trip on
// X11. Elsewhere no client can know more than that it asked, and this returns at once.
void sync();

// True once `window`, hidden before the call, is off the screen as the server shows it: synced
// as above, and on X11 no longer held in a frame by a window manager (its WM_STATE gone or
// withdrawn, as the ICCCM has a window manager mark a window it let go). Elsewhere always true.
bool windowWithdrawn(const QWindow& window);

} // namespace DisplayServer
