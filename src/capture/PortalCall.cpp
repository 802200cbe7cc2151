// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/PortalCall.h"

#include "platform/portal/PortalRequest.h"

#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

#include <optional>

namespace {

// Sends one request to the desktop portal and waits in a local event loop until something settles
// it: a response, a failed call, the portal leaving the bus or the timeout. Each of these ends in
// the same callback, which keeps the first answer and stops the loop. The helpers turn D-Bus error
// names and response codes into a PortalAnswer, with French text where there is something to
// report. A missing bus and the three error names tested here also set the answer's last field.
bool meansNoPortal(const QString& name) {
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
           name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface");
}

QString callError(const QString& name, const QString& message) {
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
        return QStringLiteral("aucun portail de bureau (xdg-desktop-portal) ne répond sur le bus "
                              "de session.");
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface"))
        return QStringLiteral("le portail de bureau n'offre pas la capture d'écran.");
    return QStringLiteral("le portail de capture d'écran a refusé la demande (%1).")
        .arg(message.simplified());
}

// Only code 0 passes the results on. Code 1 carries no error text, and any other, say 2, ends up
// as "réponse 2" in the message.
PortalAnswer answerFor(uint response, const QVariantMap& results) {
    using Outcome = PortalAnswer::Outcome;
    switch (response) {
    case 0:
        return {Outcome::success, results, {}};
    case 1:
        return {Outcome::cancelled, {}, {}};
    default:
        return {Outcome::ended,
                {},
                QStringLiteral("le portail n'a pas pu faire la capture d'écran (réponse %1).")
                    .arg(response)};
    }
}

} // namespace

PortalAnswer callPortal(QDBusConnection bus, const QString& interface, const QString& method,
                        const QVariantMap& options, int timeoutMs) {
    using Outcome = PortalAnswer::Outcome;
    if (!bus.isConnected())
        return {Outcome::failed,
                {},
                QStringLiteral("pas de bus de session D-Bus : le portail de capture d'écran est "
                               "injoignable."),
                true};
    QEventLoop loop;
    std::optional<PortalAnswer> answer;
    const auto finish = [&](PortalAnswer result) {
        // A later event, such as the portal leaving the bus after its response, must not replace
        // the answer.
        if (answer)
            return;
        answer = std::move(result);
        loop.quit();
    };
    PortalRequest request(bus);
    // Every handler is connected before the request starts, so a signal emitted during start() is
    // not lost.
    QObject::connect(
        &request, &PortalRequest::responded, &loop,
        [&](uint response, const QVariantMap& results) { finish(answerFor(response, results)); });
    QObject::connect(
        &request, &PortalRequest::callFailed, &loop,
        [&](const QString& name, const QString& message) {
            finish({Outcome::failed, {}, callError(name, message), meansNoPortal(name)});
        });
    QDBusServiceWatcher watcher(QStringLiteral("org.freedesktop.portal.Desktop"), bus,
                                QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, [&] {
        finish({Outcome::failed,
                {},
                QStringLiteral("le portail de capture d'écran a quitté le bus sans répondre.")});
    });
    // No parent window: the tool has none.
    if (!request.start(interface, method, {QString()}, options))
        return {Outcome::failed,
                {},
                QStringLiteral("impossible d'attendre la réponse du portail de capture d'écran.")};
    QTimer timer;
    // A negative timeout waits without limit; 0 fires as soon as the loop runs.
    if (timeoutMs >= 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            // A dialog the portal may still show goes with the request.
            request.close();
            finish({Outcome::failed,
                    {},
                    QStringLiteral("le portail de capture d'écran n'a pas répondu à temps.")});
        });
        timer.start(timeoutMs);
    }
    // The answer may have come during start(), when quit() had no running loop to stop. Entering
    // the loop then would hang: even the timeout returns early from finish once an answer is set.
    if (!answer)
        loop.exec();
    return *answer;
}
