// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// One call of the Screenshot portal, as the capture tool makes it on Wayland (the whole screen,
// no dialog), made through the app's own PortalRequest and waited for until the portal answers:
// what the desktop takes, with none of our own work around it.

#include "platform/portal/PortalRequest.h"

#include <QDBusConnection>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

namespace bench {

struct PortalAnswer {
    uint response = 2; // the portal's: 0 success, 1 cancelled, 2 other
    QString uri;       // the picture's file, on success
    QString error;     // why the call itself failed, or timed out
};

inline PortalAnswer callScreenshotPortal(std::chrono::milliseconds timeout) {
    PortalAnswer answer;
    PortalRequest request(QDBusConnection::sessionBus());
    QEventLoop loop;
    QObject::connect(&request, &PortalRequest::responded, &loop,
                     [&](uint response, const QVariantMap& results) {
                         answer.response = response;
                         answer.uri = results.value(QStringLiteral("uri")).toString();
                         loop.quit();
                     });
    QObject::connect(&request, &PortalRequest::callFailed, &loop,
                     [&](const QString& name, const QString& message) {
                         answer.error = name + QStringLiteral(": ") + message;
                         loop.quit();
                     });
    QTimer::singleShot(timeout, &loop, [&] {
        answer.error = QStringLiteral("no answer");
        loop.quit();
    });
    if (!request.start(QStringLiteral("org.freedesktop.portal.Screenshot"),
                       QStringLiteral("Screenshot"), {QString()},
                       {{QStringLiteral("interactive"), false}, {QStringLiteral("modal"), true}}))
        return {2, {}, QStringLiteral("the answer could not be listened for")};
    loop.exec();
    if (request.isPending())
        request.close();
    return answer;
}

} // namespace bench
