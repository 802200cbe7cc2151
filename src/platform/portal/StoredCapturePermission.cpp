// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/portal/StoredCapturePermission.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace {

const QString storeService = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString storePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
const QString table = QStringLiteral("screenshot");
const QString id = QStringLiteral("screenshot");
// Programs outside a sandbox have no app id of their own.
const QString unsandboxed = QString();
// The store is started on demand; a store that takes longer than this is taken as absent.
constexpr int lookupTimeout = 3000; // ms

QDBusMessage storeCall(const QString& method) {
    return QDBusMessage::createMethodCall(storeService, storePath, storeService, method);
}

} // namespace

StoredCapturePermission::StoredCapturePermission(QDBusConnection connection)
    : bus(std::move(connection)) {
    qDBusRegisterMetaType<QMap<QString, QStringList>>();
}

bool StoredCapturePermission::refuses(const QMap<QString, QStringList>& permissions) {
    const auto entry = permissions.constFind(unsandboxed);
    return entry != permissions.constEnd() && !entry->isEmpty() &&
           entry->constFirst() == QLatin1String("no");
}

bool StoredCapturePermission::isGranted() const {
    if (!bus.isConnected())
        return true;
    QDBusMessage lookup = storeCall(QStringLiteral("Lookup"));
    lookup << table << id;
    const QDBusMessage reply = bus.call(lookup, QDBus::Block, lookupTimeout);
    // An error is the usual answer of a store that holds nothing yet (NotFound).
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a{sas}v"))
        return true;
    const auto permissions = qdbus_cast<QMap<QString, QStringList>>(reply.arguments().constFirst());
    return !refuses(permissions);
}

std::optional<QString> StoredCapturePermission::forgetRefusal() {
    if (!bus.isConnected())
        return QStringLiteral("le bus de session est injoignable");
    QDBusMessage remove = storeCall(QStringLiteral("DeletePermission"));
    remove << table << id << unsandboxed;
    const QDBusMessage reply = bus.call(remove, QDBus::Block, lookupTimeout);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return std::nullopt;
    // Nothing to delete: nothing refuses either.
    if (isGranted())
        return std::nullopt;
    return QStringLiteral("le magasin des autorisations ne répond pas (%1)").arg(reply.errorName());
}
