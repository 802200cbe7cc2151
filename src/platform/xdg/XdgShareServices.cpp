// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/xdg/XdgShareServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Builds the share menu's entries from what the session offers at that moment. Each entry pairs a
// French label with a function taking the file's path; the portal and file manager ones are
// offered only when their service is running or can be started by the bus, the mail one only when
// its program is found. Both D-Bus actions send their call without waiting for a reply, so a
// failure on the other side is not reported.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// Registered now, or started by the bus on the first call.
bool onSessionBus(const QString& name) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Fetched only after the connection check, since without a bus there may be no interface to
    // ask.
    QDBusConnectionInterface* names = bus.interface();
    if (names->isServiceRegistered(name))
        return true;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    // An error reply counts as absent, so the entry is left out of the menu.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toStringList().contains(name);
}

// The portal takes the file as an open descriptor, so a sandboxed chooser can read it.
void openWithChooser(const QString& filePath) {
    // Close-on-exec keeps the descriptor out of programs started meanwhile, such as the mailer.
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
    QVariantMap options;
    // Asks for the chooser even when a default application is set for the file type.
    options.insert(QStringLiteral("ask"), true);
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd)) << options;
    ::close(fd); // QDBusUnixFileDescriptor holds its own duplicate.
    QDBusConnection::sessionBus().asyncCall(call);
}

void showInFileManager(const QString& filePath) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"), fileManagerService,
        QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace

std::vector<ShareService> XdgShareServices::available() {
    std::vector<ShareService> services;
    if (onSessionBus(portalService))
        services.push_back({QStringLiteral("Ouvrir avec une autre application…"), openWithChooser});
    const QString mailer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!mailer.isEmpty())
        services.push_back({QStringLiteral("Envoyer par e-mail…"), [mailer](const QString& path) {
                                // The path is an argument of its own and no shell is involved, so
                                // spaces in it need no quoting.
                                QProcess::startDetached(mailer, {QStringLiteral("--attach"), path});
                            }});
    if (onSessionBus(fileManagerService))
        services.push_back(
            {QStringLiteral("Afficher dans le gestionnaire de fichiers"), showInFileManager});
    // Added unconditionally, so the list is never empty.
    services.push_back(copyFileService());
    return services;
}
