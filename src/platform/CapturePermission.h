// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>

#include <memory>
#include <optional>

// Whether this app may record the screen. X11 has no such permission; on GNOME (Wayland) the
// screenshot portal asks the user once and keeps the answer, and a "no" refuses every capture
// from then on. The interface keeps the launch check and its alert in one place.
class CapturePermission {
public:
    virtual ~CapturePermission() = default;

    // Asks nothing of the user. False only when the user is known to have refused.
    virtual bool isGranted() const = 0;
    // Asks the system for access, where it can ask.
    virtual void request() = 0;
    // Undoes a refusal the system keeps, so that it asks the user again at the next capture.
    // The reason in French when that failed.
    virtual std::optional<QString> forgetRefusal() = 0;
};
