// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/ScreenGrabber.h"
#include "capture/XcbConnection.h"
#include "capture/XcbImageReader.h"

// Grabs the X server's screens: the monitors RandR reports (the whole root window when it
// reports none), read from the root window in one request covering the chosen monitors. The
// server knows no device pixel ratio: every screen comes with 1, for the caller to replace with
// the toolkit's (applyQtRatios). It uses nothing of Qt's platform, so it may run on a thread of
// its own while Qt starts.
class XcbScreenGrabber final : public ScreenGrabber {
public:
    // With `into`, the pixels go into that file where the server can put them there.
    explicit XcbScreenGrabber(const XcbConnection& connection, bool allowShm = true,
                              ShmFile* into = nullptr);

    std::optional<ScreenShot> grab(ScreenChoice choice) override;
    QString errorString() const override { return error; }

    // The two halves of grab(): the chosen monitors as the server describes them now, then the
    // picture of `screens` (as they came from the first half, their ratios set by the caller).
    std::vector<ScreenArea> screens(ScreenChoice choice) const;
    std::optional<ScreenShot> grab(std::vector<ScreenArea> screens);

private:
    const XcbConnection& connection;
    bool allowShm;
    ShmFile* into;
    QString error;
};
