// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/PortalScreenGrabber.h"

#include "capture/PortalCall.h"
#include "capture/PortalPicture.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Without a dialog the portal answers within a fraction of a second, but a desktop may ask the
// user once whether the tool may see the screen: GNOME's dialog gives up by itself after 25 s.
// Past this the tool gives up too, rather than leave the user waiting with nothing on the screen
// for a capture that never comes.
constexpr int immediateTimeoutMs = 30'000;
// The portal's own selection is a dialog the user works in, and may take longer over; a portal
// that shows none and never answers still ends in a failure the user is told of.
constexpr int interactiveTimeoutMs = 90'000;

double primaryRatio() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

} // namespace

std::optional<ScreenShot> PortalScreenGrabber::grab(ScreenChoice) {
    error.clear();
    wasCancelled = false;
    wasUnavailable = false;
    const bool interactive = mode == Mode::interactive;
    const QVariantMap options{
        {QStringLiteral("interactive"), interactive},
        {QStringLiteral("modal"), true},
    };
    const PortalAnswer answer = callPortal(QDBusConnection::sessionBus(),
                                           QStringLiteral("org.freedesktop.portal.Screenshot"),
                                           QStringLiteral("Screenshot"), options,
                                           interactive ? interactiveTimeoutMs : immediateTimeoutMs);
    // In the portal's own selection the user may end it as they cancel, and some portals (the
    // wlr one on Escape) answer that as "ended some other way": nothing to report there. Without
    // a selection that answer is a refusal, and the user is told.
    if (answer.outcome == PortalAnswer::Outcome::cancelled ||
        (interactive && answer.outcome == PortalAnswer::Outcome::ended)) {
        wasCancelled = true;
        return std::nullopt;
    }
    if (answer.outcome != PortalAnswer::Outcome::success) {
        error = answer.error;
        wasUnavailable = answer.unavailable;
        return std::nullopt;
    }
    std::variant<QImage, QString> picture =
        readPortalPicture(answer.results.value(QStringLiteral("uri")).toString());
    if (const QString* problem = std::get_if<QString>(&picture)) {
        error = *problem;
        return std::nullopt;
    }
    QImage& image = std::get<QImage>(picture);
    // What the user picked in the portal's own selection is the capture itself, not a layout.
    if (interactive)
        return layoutShot(std::move(image), {}, primaryRatio());
    return layoutShot(std::move(image), qtLogicalScreens(), primaryRatio());
}
