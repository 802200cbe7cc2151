// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/HotKeys.h"
#include "platform/portal/PortalRequest.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

// The combinations proposed to the desktop through the GlobalShortcuts portal, which lets the
// user confirm or change them; presses come back as the portal's Activated signal. Everything
// runs without blocking: a portal that is missing, lacks the interface or refuses leaves the
// object unavailable, and nothing else happens.
class PortalHotKeys : public QObject, public HotKeys {
    Q_OBJECT

public:
    enum class State { idle, creatingSession, binding, bound, unavailable };

    explicit PortalHotKeys(QDBusConnection bus);

    void registerHotKeys(std::vector<HotKeyCombination> combinations, Handler onPress) override;
    State state() const { return current; }
    // The portal's session, once created.
    QString sessionHandle() const { return session; }

signals:
    void stateChanged(PortalHotKeys::State state);

private slots:
    void onResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusObjectPath& sessionHandle, const QString& shortcut,
                     qulonglong timestamp, const QVariantMap& options);

private:
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options);
    void bindShortcuts();
    void setState(State next);

    QDBusConnection bus;
    std::vector<HotKeyCombination> table;
    Handler handler;
    State current = State::idle;
    PortalRequest pending;
    QString session;
};
