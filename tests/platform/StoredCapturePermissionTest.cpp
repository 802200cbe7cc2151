// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The screenshot permission read from the real permission store (xdg-permission-store, as GNOME
// runs it) on a private session bus (run under dbus-run-session with session-bus.conf), its
// database in a folder of the test's own: each answer a user can have given, none at all, no
// store, and the refusal undone while other apps' answers stay.
#include "platform/portal/StoredCapturePermission.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString storeService = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString storePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");

using Permissions = QMap<QString, QStringList>;

QDBusMessage storeCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(storeService, storePath, storeService, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call);
}

// Lookup's answer; empty when the store holds nothing under the id.
Permissions stored() {
    const QDBusMessage reply = storeCall(QStringLiteral("Lookup"), {"screenshot", "screenshot"});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    return qdbus_cast<Permissions>(reply.arguments().constFirst());
}

bool setPermission(const QString& app, const QStringList& answer) {
    return storeCall(QStringLiteral("SetPermission"),
                     {"screenshot", true, "screenshot", app, answer})
               .type() == QDBusMessage::ReplyMessage;
}

} // namespace

class StoredCapturePermissionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qDBusRegisterMetaType<Permissions>();
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void noStoreGrants() {
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(storeService));
        StoredCapturePermission permission(QDBusConnection::sessionBus());
        QVERIFY(permission.isGranted());
        QCOMPARE(permission.forgetRefusal(), std::nullopt);
    }

    void answers_data() {
        QTest::addColumn<Permissions>("seeded");
        QTest::addColumn<bool>("granted");
        QTest::newRow("never asked") << Permissions{} << true;
        QTest::newRow("yes") << Permissions{{"", {"yes"}}} << true;
        QTest::newRow("no") << Permissions{{"", {"no"}}} << false;
        QTest::newRow("ask") << Permissions{{"", {"ask"}}} << true;
        QTest::newRow("another app refused")
            << Permissions{{"org.example.Other", {"no"}}, {"", {"yes"}}} << true;
        QTest::newRow("we refused, another app allowed")
            << Permissions{{"org.example.Other", {"yes"}}, {"", {"no"}}} << false;
    }
    void answers() {
        QFETCH(Permissions, seeded);
        QFETCH(bool, granted);
        startStore();
        for (auto entry = seeded.cbegin(); entry != seeded.cend(); ++entry)
            QVERIFY(setPermission(entry.key(), entry.value()));
        QCOMPARE(stored(), seeded);
        StoredCapturePermission permission(QDBusConnection::sessionBus());
        QCOMPARE(permission.isGranted(), granted);
    }

    // The refusal goes, so that the portal asks again; the other app's answer stays.
    void forgetRefusalDeletesOnlyOurs() {
        startStore();
        QVERIFY(setPermission(QStringLiteral("org.example.Other"), {"no"}));
        QVERIFY(setPermission(QString(), {"no"}));
        StoredCapturePermission permission(QDBusConnection::sessionBus());
        QVERIFY(!permission.isGranted());
        QCOMPARE(permission.forgetRefusal(), std::nullopt);
        QVERIFY(permission.isGranted());
        QCOMPARE(stored(), (Permissions{{"org.example.Other", {"no"}}}));
        // Nothing left to forget: still no error.
        QCOMPARE(permission.forgetRefusal(), std::nullopt);
    }

    void cleanup() {
        if (!store)
            return;
        store->terminate();
        QVERIFY(store->waitForFinished(10000));
        store.reset();
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(storeService));
    }

private:
    // A store of its own for each case, with an empty database.
    void startStore() {
        data = std::make_unique<QTemporaryDir>();
        QVERIFY(data->isValid());
        store = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data->path());
        store->setProcessEnvironment(environment);
        store->setProcessChannelMode(QProcess::ForwardedChannels);
        store->start(QStringLiteral("/usr/libexec/xdg-permission-store"), {});
        QVERIFY(store->waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(storeService), 30000);
    }

    std::unique_ptr<QTemporaryDir> data;
    std::unique_ptr<QProcess> store;
};

QTEST_GUILESS_MAIN(StoredCapturePermissionTest)
#include "StoredCapturePermissionTest.moc"
