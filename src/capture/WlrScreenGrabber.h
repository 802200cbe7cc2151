// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/ScreenGrabber.h"

#include <memory>

// Copies the outputs of a wlroots compositor (sway and its kin) through its screencopy
// protocol, as grim does, for a session whose portal offers no Screenshot: a sway with
// xdg-desktop-portal-wlr alone has none. One frame per output into shared memory, stitched by
// the layout xdg-output describes (OutputPicture.h). It keeps a connection of its own to the
// compositor WAYLAND_DISPLAY names, apart from Qt's, and never waits on it for more than a few
// seconds.
class WlrScreenGrabber final : public ScreenGrabber {
public:
    // `primaryName` is the output a grab of the primary screen takes (the toolkit's primary
    // screen); the first one when no output has that name.
    explicit WlrScreenGrabber(QString primaryName = {});
    ~WlrScreenGrabber() override;

    // The compositor answered and offers screencopy into shared memory; errorString() says why
    // not.
    bool available() const;

    std::optional<ScreenShot> grab(ScreenChoice choice) override;
    QString errorString() const override { return error; }

private:
    struct Session;

    std::unique_ptr<Session> session;
    QString primaryName;
    QString error;
};
