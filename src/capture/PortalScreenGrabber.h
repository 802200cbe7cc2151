// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/ScreenGrabber.h"

// Takes the picture through the Screenshot portal (org.freedesktop.portal.Screenshot), the only
// way a Wayland client may see other clients' pixels. The portal answers with a file, which is
// read and decoded but otherwise not trusted, then removed where that is safe (PortalPicture.h).
// The picture covers the whole output layout whatever the choice, as the portal has no way to ask
// for one output. Needs a QGuiApplication.
class PortalScreenGrabber final : public ScreenGrabber {
public:
    enum class Mode {
        immediate,   // the picture as it is now, without any dialog of the portal's own
        interactive, // the portal's own selection: what the user picks there
    };

    explicit PortalScreenGrabber(Mode chosenMode)
        : mode(chosenMode) {}

    std::optional<ScreenShot> grab(ScreenChoice choice) override;
    QString errorString() const override { return error; }

    // The last grab ended because the user cancelled in the portal's dialog: no picture, and
    // nothing to report.
    bool cancelled() const { return wasCancelled; }
    // The last grab found no Screenshot portal to ask: the session has another way or none.
    bool unavailable() const { return wasUnavailable; }

private:
    Mode mode;
    QString error;
    bool wasCancelled = false;
    bool wasUnavailable = false;
};
