#pragma once

#include <QDBusConnection>
#include <QEventLoop>
#include <QObject>
#include <QVariantMap>

#include <optional>

// One call to a portal method that answers later, through the Response signal of a request
// object (org.freedesktop.portal.Request). The request's path is known before the call, from
// the bus's unique name and a token of ours, so the answer is listened for before it can come:
// a fast portal answers before the call's own reply arrives.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    enum class Outcome { success, cancelled, failed };

    struct Answer {
        Outcome outcome = Outcome::failed;
        QVariantMap results; // with success
        QString error;       // with failed: one French line
    };

    explicit PortalRequest(QDBusConnection bus);

    // Calls `method` of `interface` on the portal's desktop object with (parentWindow, options)
    // after adding the handle token to the options, and waits for the answer. A portal that
    // leaves the bus or says nothing for `timeoutMs` (-1: as long as it takes, for a dialog the
    // user may keep open) fails the request.
    Answer call(const QString& interface, const QString& method, QVariantMap options,
                int timeoutMs);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    void finish(Answer result);
    bool listen(const QString& path);
    void unlisten();

    QDBusConnection bus;
    QString listenedPath;
    QEventLoop loop;
    std::optional<Answer> answer;
};
