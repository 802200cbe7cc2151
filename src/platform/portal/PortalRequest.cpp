// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

const QString PortalRequest::service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalRequest::desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Two requests running at once, in one process or two, must not hear each other's answers.
QString newToken() {
    return QStringLiteral("pixelmarque%1")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Where the portal puts the request: the caller's unique name without its colon and with
// underscores for dots, then the token.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return PortalRequest::desktopPath + QStringLiteral("/request/") + sender + u'/' + token;
}

} // namespace

PortalRequest::PortalRequest(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , bus(std::move(connection)) {}

PortalRequest::~PortalRequest() {
    unlisten();
}

bool PortalRequest::start(const QString& interface, const QString& method,
                          QList<QVariant> arguments, QVariantMap options) {
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    const QString expected = requestPath(bus, token);
    if (!listen(expected))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalRequest::service, PortalRequest::desktopPath, interface, method);
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, expected] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            if (listenedPath != expected)
                return; // a later request took over
            unlisten();
            emit callFailed(reply.error().name(), reply.error().message());
            return;
        }
        // Portals older than the handle token choose the path themselves. The answer may have
        // come already, and a later request be listened for: only a request still waited for
        // moves.
        const QString path = reply.value().path();
        if (listenedPath == expected && !path.isEmpty() && path != expected)
            listen(path);
    });
    return true;
}

void PortalRequest::close() {
    if (listenedPath.isEmpty())
        return;
    QDBusMessage closing = QDBusMessage::createMethodCall(
        PortalRequest::service, listenedPath, requestInterface, QStringLiteral("Close"));
    // A portal that has gone is not started again just to be told.
    closing.setAutoStartService(false);
    bus.send(closing);
    unlisten();
}

void PortalRequest::onResponse(uint response, const QVariantMap& results) {
    unlisten();
    emit responded(response, results);
}

bool PortalRequest::listen(const QString& path) {
    unlisten();
    if (!bus.connect(PortalRequest::service, path, requestInterface, QStringLiteral("Response"),
                     this, SLOT(onResponse(uint, QVariantMap))))
        return false;
    listenedPath = path;
    return true;
}

void PortalRequest::unlisten() {
    if (listenedPath.isEmpty())
        return;
    bus.disconnect(PortalRequest::service, listenedPath, requestInterface,
                   QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    listenedPath.clear();
}
