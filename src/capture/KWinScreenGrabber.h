// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/ScreenGrabber.h"

// Takes the picture through KWin's own screenshot service (org.kde.KWin.ScreenShot2), which
// writes raw pixels into a pipe the tool hands over: no file anywhere, and the scale of the
// screen comes with them. KWin allows the whole desktop only to a program whose desktop entry
// lists the interface in X-KDE-DBUS-Restricted-Interfaces, found by the program's path; the
// installed entry org.pixelmarque.Pixelmarque.ScreenCapture.desktop names this tool. A window is
// picked by the user through KWin's own selection. Needs a QGuiApplication.
class KWinScreenGrabber final : public ScreenGrabber {
public:
    enum class Target {
        workspace,    // every screen, as the output layout shows them
        pickedWindow, // the window the user clicks in KWin's selection, with its frame
    };

    explicit KWinScreenGrabber(Target chosenTarget)
        : target(chosenTarget) {}

    std::optional<ScreenShot> grab(ScreenChoice choice) override;
    QString errorString() const override { return error; }

    // The last grab found no service, or one that does not allow this program: another way
    // (the portal) may still work. Nothing to report then.
    bool unavailable() const { return wasUnavailable; }
    // The user ended KWin's selection without picking: no picture, nothing to report.
    bool cancelled() const { return wasCancelled; }

private:
    Target target;
    QString error;
    bool wasUnavailable = false;
    bool wasCancelled = false;
};

// KDE Plasma is the session's desktop (XDG_CURRENT_DESKTOP lists KDE).
bool isKdeSession();
