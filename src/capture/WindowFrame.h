// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QRect>

#include <cstdint>

// A top-level window as the user may pick it: its outer rectangle on the desktop (device
// pixels, frame included) and the window system's name for it (on X11 the client window the
// window manager lists, or the root's child where no window manager keeps a list).
struct WindowFrame {
    QRect rect;
    std::uint32_t window = 0;
};
