#include "platform/portal/PortalHotKeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

// One entry of BindShortcuts' a(sa{sv}): a name of ours and its description and proposed keys.
struct PortalShortcut {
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

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Where the portal puts the request object of a call carrying `token`.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return portalPath + QStringLiteral("/request/") + sender + u'/' + token;
}

// The session handle is a string in the portal's documents, an object path in some versions.
QString pathText(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalHotKeys::PortalHotKeys(QDBusConnection connection)
    : bus(std::move(connection)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

PortalHotKeys::~PortalHotKeys() {
    unlisten();
}

void PortalHotKeys::registerHotKeys(Handler onPress) {
    handler = std::move(onPress);
    if (!bus.isConnected() || current != State::idle) {
        setState(State::unavailable);
        return;
    }
    setState(State::creatingSession);
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), QStringLiteral("pixelmarque")}});
}

// Calls a portal method whose answer comes through a Response signal, listening for it first:
// a quick portal answers before the call's own reply is read.
void PortalHotKeys::request(const QString& method, QList<QVariant> arguments, QVariantMap options) {
    const QString token = QStringLiteral("pixelmarque%1").arg(++tokens);
    options.insert(QStringLiteral("handle_token"), token);
    const QString expected = requestPath(bus, token);
    if (!listen(expected)) {
        setState(State::unavailable);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, expected] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        // ServiceUnknown, UnknownInterface, UnknownMethod: this desktop has no such service.
        if (reply.isError()) {
            if (listenedPath == expected)
                unlisten();
            setState(State::unavailable);
            return;
        }
        // Portals older than the handle token choose the path themselves. The answer may have
        // come already, and the next request be listened for: only a request still waited
        // for moves.
        const QString path = reply.value().path();
        if (listenedPath == expected && path != expected)
            listen(path);
    });
}

bool PortalHotKeys::listen(const QString& path) {
    unlisten();
    if (!bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap))))
        return false;
    listenedPath = path;
    return true;
}

void PortalHotKeys::unlisten() {
    if (listenedPath.isEmpty())
        return;
    bus.disconnect(portalService, listenedPath, requestInterface, QStringLiteral("Response"), this,
                   SLOT(onResponse(uint, QVariantMap)));
    listenedPath.clear();
}

void PortalHotKeys::onResponse(uint response, const QVariantMap& results) {
    unlisten();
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
        bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"),
                    this, SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        bindShortcuts();
    } else if (current == State::binding) {
        setState(State::bound);
    }
}

void PortalHotKeys::bindShortcuts() {
    QList<PortalShortcut> shortcuts;
    for (const HotKeyCombination& combination : hotKeyCombinations()) {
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
    if (sessionHandle.path() != session || !handler)
        return;
    for (const HotKeyCombination& combination : hotKeyCombinations()) {
        if (combination.name == shortcut) {
            handler(combination.id);
            return;
        }
    }
}

void PortalHotKeys::setState(State next) {
    if (next == current)
        return;
    current = next;
    emit stateChanged(next);
}
