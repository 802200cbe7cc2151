// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

// The FileChooser portal for tests: the real front-end (/usr/libexec/xdg-desktop-portal) with
// a stand-in back-end (tests/rigs/filechooser-stand-in.py, path in PM_FILECHOOSER_STAND_IN) as
// its only implementation, on the test's private session bus (dbus-run-session with
// tests/platform/session-bus.conf). The stand-in records each call and holds it until the test
// answers. Both are stopped by their PID when this object goes, and die with the test.
class FileChooserPortal {
public:
    static constexpr const char* frontEndProgram = "/usr/libexec/xdg-desktop-portal";
    static constexpr const char* backEndName = "org.freedesktop.impl.portal.desktop.pixelmarque";

    // Starts the back-end, then the front-end. `withBackEnd` false gives a portal with no
    // FileChooser at all, as on a desktop without such a back-end. failure() says what failed.
    explicit FileChooserPortal(bool withBackEnd = true) {
        if (!folder.isValid() || !QDBusConnection::sessionBus().isConnected()) {
            problem = QStringLiteral("no private folder or no session bus");
            return;
        }
        QFile portal(folder.filePath(QStringLiteral("pixelmarque.portal")));
        if (withBackEnd && portal.open(QIODevice::WriteOnly))
            portal.write(QByteArrayLiteral("[portal]\nDBusName=") + backEndName +
                         "\nInterfaces=org.freedesktop.impl.portal.FileChooser;\n"
                         "UseIn=pixelmarque-test\n");
        portal.close();
        if (withBackEnd &&
            !start(backEnd, QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(PM_FILECHOOSER_STAND_IN), QString::fromLatin1(backEndName)},
                   QString::fromLatin1(backEndName)))
            return;
        startFrontEnd();
    }

    ~FileChooserPortal() {
        stopFrontEnd();
        stopBackEnd();
    }

    // Empty while both run as asked.
    QString failure() const { return problem; }

    bool startFrontEnd() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Exactly the back-ends of this folder, chosen for this desktop name.
        environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), folder.path());
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"),
                           QStringLiteral("pixelmarque-test"));
        frontEnd->setProcessEnvironment(environment);
        return start(frontEnd, QString::fromLatin1(frontEndProgram), {},
                     QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    void stopFrontEnd() { stop(frontEnd, QStringLiteral("org.freedesktop.portal.Desktop")); }
    void stopBackEnd() { stop(backEnd, QString::fromLatin1(backEndName)); }

    // Every call the back-end received, oldest first (see the stand-in for the fields).
    QJsonArray calls() const {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(control("Calls"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return QJsonDocument::fromJson(reply.arguments().constFirst().toString().toUtf8()).array();
    }

    // Waits until the back-end has received `count` calls; the last of them.
    QJsonObject waitForCall(int count) const {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const QJsonArray received = calls();
            if (received.size() >= count)
                return received.at(count - 1).toObject();
            QTest::qWait(20);
        }
        return {};
    }

    // Answers the oldest call still open: the response code (0 chosen, 1 cancelled, 2 failed),
    // the URIs and the name of the filter the user left selected.
    bool answer(uint response, const QStringList& uris = {}, const QString& filter = {}) const {
        QDBusMessage call = control("Answer");
        call << response << uris << filter;
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    static QDBusMessage control(const char* method) {
        return QDBusMessage::createMethodCall(
            QString::fromLatin1(backEndName), QStringLiteral("/org/pixelmarque/StandIn"),
            QStringLiteral("org.pixelmarque.StandIn"), QString::fromLatin1(method));
    }

    bool start(const std::unique_ptr<QProcess>& process, const QString& program,
               const QStringList& arguments, const QString& busName) {
        process->setProgram(program);
        process->setArguments(arguments);
        // Their warnings (no RealtimeKit on this bus, and so on) go to a log, told on failure.
        const QString log = folder.filePath(QFileInfo(program).fileName() + QStringLiteral(".log"));
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(log, QIODevice::Append);
        // Gone with the test, even when it crashes.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process->start();
        const QDeadlineTimer deadline(30000);
        QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
        while (!names->isServiceRegistered(busName)) {
            if (deadline.hasExpired() || process->state() == QProcess::NotRunning) {
                QFile said(log);
                said.open(QIODevice::ReadOnly);
                problem = program + QStringLiteral(" did not take ") + busName +
                          QStringLiteral(": ") + QString::fromLocal8Bit(said.readAll());
                return false;
            }
            QTest::qWait(20);
        }
        return true;
    }

    // Also waits until the bus has seen the name go, so that a process started next is not
    // taken for this one.
    static void stop(const std::unique_ptr<QProcess>& process, const QString& busName) {
        if (process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(10000);
        }
        const QDeadlineTimer deadline(10000);
        while (QDBusConnection::sessionBus().interface()->isServiceRegistered(busName) &&
               !deadline.hasExpired())
            QTest::qWait(20);
    }

    QTemporaryDir folder;
    std::unique_ptr<QProcess> backEnd = std::make_unique<QProcess>();
    std::unique_ptr<QProcess> frontEnd = std::make_unique<QProcess>();
    QString problem;
};
