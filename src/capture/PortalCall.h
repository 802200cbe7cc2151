// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

// The tool's synchronous view of a portal request (platform/portal/PortalRequest.h): it has
// nothing else to do while the portal works.
struct PortalAnswer {
    // ended: the portal answered that the interaction "ended in some other way" than success or
    // the user's cancel (its response 2, or any other), with a French line in `error`; what that
    // means depends on whether the user was choosing in a dialog of the portal's.
    enum class Outcome { success, cancelled, ended, failed };
    Outcome outcome = Outcome::failed;
    QVariantMap results; // with success
    QString error;       // with ended and failed: one French line
    // With failed: the session has no Screenshot portal at all (no bus, no portal, or a portal
    // without that interface), rather than one that refused or broke.
    bool unavailable = false;
};

// Calls `method` of `interface` on the portal's desktop object with (no parent window, options)
// and waits for the answer. A portal that leaves the bus or says nothing for `timeoutMs` (-1: as
// long as it takes, for a dialog the user may keep open) fails the request.
PortalAnswer callPortal(QDBusConnection bus, const QString& interface, const QString& method,
                        const QVariantMap& options, int timeoutMs);
