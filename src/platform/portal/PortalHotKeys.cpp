// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/portal/PortalHotKeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

// One entry of the portal's a(sa{sv}) lists: a name of ours and its properties (what we propose,
// or what the portal reports as bound).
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
const QString shortcutsKey = QStringLiteral("shortcuts");

// The session handle is a string in the portal's documents, an object path in some versions.
QString pathText(const QVariant& value) {
    // A value that is neither a path nor convertible to text ends as an empty string, which
    // onResponse takes as no session.
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// The names in a `shortcuts` entry of the portal's results; anything else than an a(sa{sv})
// holds none.
QList<QString> shortcutNames(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(sa{sv})"))
        return {};
    QList<QString> names;
    for (const PortalShortcut& shortcut : qdbus_cast<QList<PortalShortcut>>(argument))
        names.append(shortcut.id);
    return names;
}

// Our combinations as both CreateSession's `shortcuts` option and BindShortcuts take them.
QList<PortalShortcut> proposals(const std::vector<HotKeyCombination>& table,
                                const std::optional<KeyboardKeymap>& keymap) {
    QList<PortalShortcut> shortcuts;
    for (const HotKeyCombination& combination : table) {
        shortcuts.append(
            {combination.name,
             {{QStringLiteral("description"), combination.description},
              {QStringLiteral("preferred_trigger"), PortalHotKeys::trigger(combination, keymap)}}});
    }
    return shortcuts;
}

} // namespace

QString PortalHotKeys::trigger(const HotKeyCombination& combination,
                               const std::optional<KeyboardKeymap>& keymap) {
    const QString symbol = keymap ? keymap->shiftedDigitName(combination.digit) : QString();
    if (symbol.isEmpty())
        return combination.trigger;
    return QStringLiteral("CTRL+") + (combination.alt ? QStringLiteral("ALT+") : QString()) +
           symbol;
}

PortalHotKeys::PortalHotKeys(QDBusConnection connection, std::optional<KeyboardKeymap> layout)
    : bus(connection)
    , keymap(std::move(layout))
    , pending(std::move(connection)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    connect(&pending, &PortalRequest::responded, this, &PortalHotKeys::onResponse);
    // ServiceUnknown, UnknownInterface, UnknownMethod: this desktop has no such service. Once
    // the session exists, a portal without one of the later methods still has the list it gave.
    connect(&pending, &PortalRequest::callFailed, this, [this] {
        if (current == State::binding)
            listShortcuts();
        else if (current == State::listing)
            settle();
        else
            setState(State::unavailable);
    });
}

void PortalHotKeys::registerHotKeys(std::vector<HotKeyCombination> combinations, Handler onPress) {
    table = std::move(combinations);
    handler = std::move(onPress);
    if (!bus.isConnected() || current != State::idle) {
        setState(State::unavailable);
        return;
    }
    setState(State::creatingSession);
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QStringLiteral("pixelmarque")},
             {shortcutsKey, QVariant::fromValue(proposals(table, keymap))}});
}

void PortalHotKeys::request(const QString& method, QList<QVariant> arguments, QVariantMap options) {
    // False means nothing was sent, so neither signal of PortalRequest would come to report it.
    if (!pending.start(shortcutsInterface, method, std::move(arguments), std::move(options)))
        setState(State::unavailable);
}

void PortalHotKeys::onResponse(uint response, const QVariantMap& results) {
    switch (current) {
    case State::creatingSession:
        // 1: the user said no, 2: anything else went wrong.
        if (response != 0)
            setState(State::unavailable);
        else
            onSessionCreated(results);
        break;
    case State::binding:
        // Whatever BindShortcuts answers, a refusal included, the session may hold what
        // CreateSession bound: the list tells.
        if (response == 0)
            takeBound(results);
        listShortcuts();
        break;
    case State::listing:
        if (response == 0)
            takeBound(results);
        settle();
        break;
    case State::idle:
    case State::bound:
    case State::unavailable:
        break;
    }
}

void PortalHotKeys::onSessionCreated(const QVariantMap& results) {
    session = pathText(results.value(QStringLiteral("session_handle")));
    if (session.isEmpty()) {
        setState(State::unavailable);
        return;
    }
    bus.connect(PortalRequest::service, PortalRequest::desktopPath, shortcutsInterface,
                QStringLiteral("Activated"), this,
                SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // A portal that bound them with the session says so in its answer (KDE Plasma 5.27 does);
    // asking it to bind them again would open its shortcut settings at every start.
    takeBound(results);
    if (bound.isEmpty())
        bindShortcuts();
    else
        settle();
}

void PortalHotKeys::bindShortcuts() {
    setState(State::binding);
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(proposals(table, keymap)),
             QString()},
            {});
}

void PortalHotKeys::listShortcuts() {
    setState(State::listing);
    request(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(session))}, {});
}

void PortalHotKeys::takeBound(const QVariantMap& results) {
    const QList<QString> names = shortcutNames(results.value(shortcutsKey));
    for (const HotKeyCombination& combination : table)
        if (names.contains(combination.name))
            bound.insert(combination.name);
}

void PortalHotKeys::settle() {
    setState(bound.isEmpty() ? State::unavailable : State::bound);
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
