// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/portal/PortalHotKeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

// One entry of BindShortcuts' a(sa{sv}): a name of ours and its description and proposed keys.
struct PortalShortcut {
    // HotKeyCombination::name, which Activated sends back; the handler gets the combination's
    // separate id instead.
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(PortalShortcut)

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// The session handle is a string in the portal's documents, an object path in some versions.
QString pathText(const QVariant& value) {
    // A value that is neither a path nor convertible to text ends as an empty string, which
    // onResponse takes as no session.
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalHotKeys::PortalHotKeys(QDBusConnection connection)
    : bus(connection)
    , pending(std::move(connection)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // One PortalRequest carries both calls in turn, so onResponse must tell from the current state
    // which of them was answered.
    connect(&pending, &PortalRequest::responded, this, &PortalHotKeys::onResponse);
    // ServiceUnknown, UnknownInterface, UnknownMethod: this desktop has no such service.
    connect(&pending, &PortalRequest::callFailed, this, [this] { setState(State::unavailable); });
}

void PortalHotKeys::registerHotKeys(std::vector<HotKeyCombination> combinations, Handler onPress) {
    table = std::move(combinations);
    handler = std::move(onPress);
    // Registration works once per object: no path leads back to idle, so a second call ends as
    // unavailable.
    if (!bus.isConnected() || current != State::idle) {
        setState(State::unavailable);
        return;
    }
    // Set before the request: start can fail at once and make the state unavailable, which a later
    // assignment would overwrite.
    setState(State::creatingSession);
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QStringLiteral("pixelmarque")}});
}

void PortalHotKeys::request(const QString& method, QList<QVariant> arguments, QVariantMap options) {
    // False means nothing was sent, so neither signal of PortalRequest would come to report it.
    if (!pending.start(shortcutsInterface, method, std::move(arguments), std::move(options)))
        setState(State::unavailable);
}

void PortalHotKeys::onResponse(uint response, const QVariantMap& results) {
    // 1: the user said no, 2: anything else went wrong.
    if (response != 0) {
        setState(State::unavailable);
        return;
    }
    if (current == State::creatingSession) {
        session = pathText(results.value(QStringLiteral("session_handle")));
        if (session.isEmpty()) {
            setState(State::unavailable);
            return;
        }
        // Listening starts before BindShortcuts is sent, so a press right after the binding is not
        // missed. The slot's parameter types must match the signal's signature, or Qt does not
        // deliver it.
        bus.connect(PortalRequest::service, PortalRequest::desktopPath, shortcutsInterface,
                    QStringLiteral("Activated"), this,
                    SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        bindShortcuts();
    } else if (current == State::binding) {
        // The results are not read, so keys the user changed stay unknown here.
        setState(State::bound);
    }
}

void PortalHotKeys::bindShortcuts() {
    QList<PortalShortcut> shortcuts;
    for (const HotKeyCombination& combination : table) {
        shortcuts.append({combination.name,
                          {{QStringLiteral("description"), combination.description},
                           {QStringLiteral("preferred_trigger"), combination.trigger}}});
    }
    setState(State::binding);
    request(
        QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts), QString()},
        {});
}

void PortalHotKeys::onActivated(const QDBusObjectPath& sessionHandle, const QString& shortcut,
                                qulonglong, const QVariantMap&) {
    // Activated comes from the portal's one shared object, so the session path is what tells our
    // presses from another session's.
    if (sessionHandle.path() != session || !handler)
        return;
    // Turns the portal's name into our id; the first match wins and an unknown name is ignored.
    for (const HotKeyCombination& combination : table) {
        if (combination.name == shortcut) {
            handler(combination.id);
            return;
        }
    }
}

void PortalHotKeys::setState(State next) {
    if (next == current)
        return;
    // Stored before the signal, so a slot that asks state() already sees the new value.
    current = next;
    emit stateChanged(next);
}
