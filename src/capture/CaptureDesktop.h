// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QProcessEnvironment>

// How the tool reaches the screens: through the X server, or on a Wayland session through the
// Screenshot portal.
enum class CaptureDesktop { x11, wayland };

// Read from the environment the tool was started in. QT_QPA_PLATFORM set to "wayland…" or
// "xcb…" decides (tests and users force a back-end that way); otherwise Wayland when a Wayland
// display is named and either no X display is, or the session says it is a Wayland one. There
// an X display is Xwayland, whose root window shows none of the Wayland clients.
CaptureDesktop chooseCaptureDesktop(const QProcessEnvironment& environment);
