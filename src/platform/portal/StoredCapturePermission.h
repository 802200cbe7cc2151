// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/CapturePermission.h"

#include <QDBusConnection>
#include <QMap>
#include <QStringList>

// The screenshot permission the portal keeps for programs outside a sandbox (GNOME): the first
// capture asks the user "Allow Applications to Take Screenshots?" and the portal's permission
// store keeps the answer, under table "screenshot", id "screenshot", app id "". Only an explicit
// "no" counts as refused; never asked, no store or no answer counts as granted, and the desktop's
// own question decides.
class StoredCapturePermission final : public CapturePermission {
public:
    explicit StoredCapturePermission(QDBusConnection bus);

    // The store's entries of one id, by app id, as Lookup gives them: true when the one of
    // programs outside a sandbox says no.
    static bool refuses(const QMap<QString, QStringList>& permissions);

    bool isGranted() const override;
    // The store cannot ask: the portal asks at the next capture.
    void request() override {}
    // Deletes the refusal, so that the portal asks again; other apps' answers stay.
    std::optional<QString> forgetRefusal() override;

private:
    QDBusConnection bus;
};
