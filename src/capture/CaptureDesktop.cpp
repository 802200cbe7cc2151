// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/CaptureDesktop.h"

// Picks the way to capture from environment variables, the first conclusive one winning: a forced
// Qt platform, then the display names, then the session type.
CaptureDesktop chooseCaptureDesktop(const QProcessEnvironment& environment) {
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM")).trimmed();
    if (platform.startsWith(QLatin1String("wayland")))
        return CaptureDesktop::wayland;
    if (platform.startsWith(QLatin1String("xcb")))
        return CaptureDesktop::x11;
    // With neither display named, the answer is x11 as well.
    if (environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return CaptureDesktop::x11;
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return CaptureDesktop::wayland;
    // Reached only when both displays are named.
    return environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland")
               ? CaptureDesktop::wayland
               : CaptureDesktop::x11;
}
