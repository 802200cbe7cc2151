// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/HotKeys.h"
#include "platform/portal/PortalRequest.h"
#include "platform/wayland/KeyboardKeymap.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QSet>
#include <QVariantMap>

#include <optional>

// The combinations proposed to the desktop through the GlobalShortcuts portal, which lets the
// user confirm or change them; presses come back as the portal's Activated signal. Portals
// differ in where they take the proposal: KDE Plasma 5.27 binds what CreateSession's
// `shortcuts` option carries, reports them in its answer and answers BindShortcuts with nothing
// bound (after opening its shortcut settings), later ones bind through BindShortcuts. The
// proposal goes with CreateSession; BindShortcuts follows only when the session came without
// any of ours, and then the portal's own list says what holds. Everything
// runs without blocking: a portal that is missing, lacks the interface, refuses or binds none of
// ours leaves the object unavailable, and nothing else happens.
//
// The keys are proposed as the desktop records them: KDE Plasma binds a symbol, and a Shift that
// is needed to type it is part of the symbol, so Ctrl+Shift with the 1 key is "CTRL+exclam" on a
// US layout and "CTRL+1" on a French one. Without a keymap they go as "CTRL+SHIFT+1".
class PortalHotKeys : public QObject, public HotKeys {
    Q_OBJECT

public:
    enum class State { idle, creatingSession, binding, listing, bound, unavailable };

    explicit PortalHotKeys(QDBusConnection bus,
                           std::optional<KeyboardKeymap> keymap = std::nullopt);

    // The trigger proposed for a combination with this keymap.
    static QString trigger(const HotKeyCombination& combination,
                           const std::optional<KeyboardKeymap>& keymap);

    void registerHotKeys(std::vector<HotKeyCombination> combinations, Handler onPress) override;
    State state() const { return current; }
    // The portal's session, once created.
    QString sessionHandle() const { return session; }
    // The names of ours the portal reports as bound, once bound.
    QSet<QString> boundNames() const { return bound; }

signals:
    void stateChanged(PortalHotKeys::State state);

private slots:
    void onResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusObjectPath& sessionHandle, const QString& shortcut,
                     qulonglong timestamp, const QVariantMap& options);

private:
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options);
    void onSessionCreated(const QVariantMap& results);
    void bindShortcuts();
    void listShortcuts();
    void takeBound(const QVariantMap& results);
    void settle();
    void setState(State next);

    QDBusConnection bus;
    std::optional<KeyboardKeymap> keymap;
    std::vector<HotKeyCombination> table;
    Handler handler;
    State current = State::idle;
    PortalRequest pending;
    QString session;
    QSet<QString> bound;
};
