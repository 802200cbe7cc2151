// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The freedesktop share services on a private session bus: a service is listed only when its
// peer is there, and choosing it reaches that peer with the file.
#include "platform/ShareServices.h"
#include "platform/xdg/XdgShareServices.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

// Stands in for a file manager: records what it is asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Grows with each call, so the test's comparison against a one-item list also fails if the
    // file is shown twice.
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

namespace {

QStringList titles(const std::vector<ShareService>& services) {
    QStringList list;
    for (const ShareService& service : services)
        list << service.title;
    return list;
}

// Gives a pointer into the caller's vector, or null when no title matches, so the vector must be
// kept in a variable for as long as the result is used.
const ShareService* find(const std::vector<ShareService>& services, const QString& title) {
    for (const ShareService& service : services)
        if (service.title == title)
            return &service;
    return nullptr;
}

} // namespace

class ShareServicesTest : public QObject {
    Q_OBJECT

    const QString fileManagerTitle = QStringLiteral("Afficher dans le gestionnaire de fichiers");
    const QString file = QStringLiteral("/run/user/1000/pixelmarque/PixelmarqueShare/Capture.png");

private slots:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    // No portal, no file manager, no xdg-email on the path: only the clipboard.
    void onlyWhatIsPresent() {
        XdgShareServices services;
        const std::vector<ShareService> found = services.available();
        QStringList expected{QStringLiteral("Copier le fichier")};
        if (!QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
            expected.prepend(QStringLiteral("Envoyer par e-mail…"));
        // The order counts too: with xdg-email installed the mail entry is expected before the
        // clipboard one.
        QCOMPARE(titles(found), expected);
    }

    void fileManagerWhenRegistered() {
        FakeFileManager manager;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object goes on the bus before the name does, so anyone who sees the name can already
        // call ShowItems.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        XdgShareServices services;
        const std::vector<ShareService> found = services.available();
        const ShareService* show = find(found, fileManagerTitle);
        QVERIFY(show);
        QCOMPARE(titles(found).constLast(), QStringLiteral("Copier le fichier"));
        show->share(file);
        // The fake lives in this same process and gets the call only when events are processed;
        // the retry loop does that while it waits.
        QTRY_COMPARE(manager.shown, QStringList{QUrl::fromLocalFile(file).toString()});
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        // Each retry builds a new XdgShareServices and asks again. The pointer found in the
        // temporary list is only tested for null, not followed.
        QTRY_VERIFY(!find(XdgShareServices().available(), fileManagerTitle));
    }

    void copyFilePutsUriOnClipboard() {
        copyFileService().share(file);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
        // The format is the word copy, a line break and the encoded address, with no line break at
        // the end.
        QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")),
                 QByteArray("copy\n") + QUrl::fromLocalFile(file).toEncoded());
    }
};

// The clipboard belongs to QGuiApplication, so a main without a GUI application would not do here.
QTEST_MAIN(ShareServicesTest)
#include "ShareServicesTest.moc"
