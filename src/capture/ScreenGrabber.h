// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/ScreenShot.h"

#include <QString>

#include <optional>

enum class ScreenChoice { all, primary };

// Takes a picture of the screens as they are now. One back-end per kind of desktop (the X
// server here); each reports what went wrong in a one-line French message.
class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;

    // All screens stitched by their geometry, or the primary one alone; nothing on failure.
    virtual std::optional<ScreenShot> grab(ScreenChoice choice) = 0;

    virtual QString errorString() const = 0;
};
