// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/ScreenShot.h"
#include "capture/WindowFrame.h"
#include "capture/XcbConnection.h"

#include <QRect>

// Replaces the frozen pixels of `rect` (the picked window's frame rectangle cut to the desktop)
// with the window's own, so that another window lying over it when the screens were frozen
// leaves nothing of itself in the capture. Where a compositing manager runs, the window's pixels
// come from the off-screen copy the Composite extension keeps of it; elsewhere the window is
// raised, read back from the screen once it is on top and repainted, and put back in its place
// in the stack. Call it with our overlays hidden. When the window moved, vanished or could not
// be brought on top in time, the frozen pixels stay: the user gets what was shown.
void showWindowOwnPixels(const XcbConnection& connection, ScreenShot& shot,
                         const WindowFrame& window, const QRect& rect);
