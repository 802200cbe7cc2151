/*
 * Makes one portal call and blocks in a nested event loop until its outcome is known. The
 * subscription to the Response signal comes first, then the method call, then the wait; if the
 * reply names another request path, the subscription moves there. The signal, the loss of the
 * portal's bus name and the timeout all end in finish(), which stores the first result and stops
 * the loop. Loop, answer and listened path are members shared by these steps, so one call must end
 * before the next begins on the same object.
 */
#include "capture/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QRandomGenerator>
#include <QTimer>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Two captures running at once must not hear each other's answers.
QString newToken() {
    // The number is written as 16 hex digits padded with zeros, so 255 gives
    // "pixelmarque00000000000000ff". Letters and digits alone keep the token valid as an element
    // of an object path.
    return QStringLiteral("pixelmarque%1")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Where the portal puts the request: the caller's unique name without its colon and with
// underscores for dots, then the token.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    // For example ":1.42" becomes "1_42", and the path ends in "/request/1_42/" and the token.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QString callError(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
        return QStringLiteral("aucun portail de bureau (xdg-desktop-portal) ne répond sur le bus "
                              "de session.");
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface"))
        return QStringLiteral("le portail de bureau n'offre pas la capture d'écran.");
    return QStringLiteral("le portail de capture d'écran a refusé la demande (%1).")
        .arg(reply.errorMessage().simplified());
}

} // namespace

PortalRequest::PortalRequest(QDBusConnection bus_)
    : bus(std::move(bus_)) {}

PortalRequest::Answer PortalRequest::call(const QString& interface, const QString& method,
                                          QVariantMap options, int timeoutMs) {
    if (!bus.isConnected())
        return {Outcome::failed,
                {},
                QStringLiteral("pas de bus de session D-Bus : le portail de capture d'écran est "
                               "injoignable.")};
    // finish() ignores a result while one is stored, so an answer left from an earlier call would
    // be returned again.
    answer.reset();
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    // The path must be built from the same token as the option above, or the signal would be
    // awaited on a path the portal does not use.
    if (!listen(requestPath(bus, token)))
        return {Outcome::failed,
                {},
                QStringLiteral("impossible d'attendre la réponse du portail de capture d'écran.")};

    QDBusServiceWatcher watcher(portalService, bus, QDBusServiceWatcher::WatchForUnregistration);
    connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        finish({Outcome::failed,
                {},
                QStringLiteral("le portail de capture d'écran a quitté le bus sans répondre.")});
    });
    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, interface, method);
    message << QString() << options; // no parent window: the tool has none
    // This blocks without running the event loop, so onResponse() cannot run before the reply has
    // been handled.
    const QDBusMessage reply = bus.call(message);
    // A refused call brings no Response signal, so the subscription is dropped and the loop never
    // entered.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        unlisten();
        return {Outcome::failed, {}, callError(reply)};
    }
    // Portals older than the handle token choose the path themselves.
    const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
    // A reply without an object path yields an empty handle, and the path computed beforehand
    // stays in use.
    if (!handle.isEmpty() && handle != listenedPath) {
        unlisten();
        listen(handle);
    }
    // Started only after the reply, so the time spent in the blocking call does not count towards
    // the timeout.
    QTimer timer;
    if (timeoutMs >= 0) {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [this] {
            finish({Outcome::failed,
                    {},
                    QStringLiteral("le portail de capture d'écran n'a pas répondu à temps.")});
        });
        timer.start(timeoutMs);
    }
    // The answer may already be queued; the loop delivers it.
    if (!answer)
        loop.exec();
    // After a timeout the response may still come; unsubscribed, it cannot be taken for the answer
    // to a later call.
    unlisten();
    return *answer;
}

void PortalRequest::onResponse(uint response, const QVariantMap& results) {
    switch (response) {
    case 0:
        finish({Outcome::success, results, {}});
        break;
    case 1:
        finish({Outcome::cancelled, {}, {}});
        break;
    default:
        finish({Outcome::failed,
                {},
                QStringLiteral("le portail n'a pas pu faire la capture d'écran (réponse %1).")
                    .arg(response)});
        break;
    }
}

// Later results are dropped, so a timeout cannot overwrite a response that came first.
void PortalRequest::finish(Answer result) {
    if (answer)
        return;
    answer = std::move(result);
    loop.quit();
}

// The path is remembered for unlisten(), which has to name the same one. The slot is looked up by
// its signature at run time, so a change to onResponse()'s parameters must be repeated in both
// SLOT() strings.
bool PortalRequest::listen(const QString& path) {
    listenedPath = path;
    return bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                       SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::unlisten() {
    if (listenedPath.isEmpty())
        return;
    bus.disconnect(portalService, listenedPath, requestInterface, QStringLiteral("Response"), this,
                   SLOT(onResponse(uint, QVariantMap)));
    // An empty path marks that nothing is subscribed, which makes a repeated unlisten() do
    // nothing.
    listenedPath.clear();
}
