// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

// One call to a portal method that answers later, through the Response signal of a request
// object (org.freedesktop.portal.Request). The request's path is known before the call, from
// the bus's unique name and a token of ours, so the answer is listened for before it can come:
// a fast portal answers before the call's own reply arrives. Every portal client (screenshots,
// global shortcuts, the back-ends to come) goes through this class; nothing here blocks.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    // Where the portal lives on the session bus: its well-known name and its one object.
    static const QString service;
    static const QString desktopPath;

    explicit PortalRequest(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalRequest() override;

    // Calls `method` of `interface` on the portal's desktop object with `arguments` followed by
    // `options`, to which the handle token is added. A request still waited for is forgotten
    // first. False, and nothing sent, when the answer could not be listened for.
    bool start(const QString& interface, const QString& method, QList<QVariant> arguments,
               QVariantMap options);

    // Whether an answer is still waited for.
    bool isPending() const { return !listenedPath.isEmpty(); }

    // Asks the portal to end the request still waited for (closing a dialog it shows) and
    // forgets it: no answer is reported any more.
    void close();

signals:
    // The portal's answer: 0 success (with its results), 1 cancelled by the user, 2 other.
    void responded(uint response, const QVariantMap& results);
    // The call itself was refused: no portal (ServiceUnknown), no such interface or method, or
    // an error of the portal's.
    void callFailed(const QString& errorName, const QString& errorMessage);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    bool listen(const QString& path);
    void unlisten();

    QDBusConnection bus;
    QString listenedPath;
};
