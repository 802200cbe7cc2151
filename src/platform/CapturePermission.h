// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <memory>

// Whether this app may record the screen. X11 has no such permission, and on Wayland the
// screenshot portal asks the user at each capture, so the system back-end always grants it; the
// interface keeps the launch check and its alert in one place for desktops that do have one.
class CapturePermission {
public:
    virtual ~CapturePermission() = default;

    // Asks nothing of the user.
    virtual bool isGranted() const = 0;
    // Asks the system for access, where it can ask.
    virtual void request() = 0;
};
