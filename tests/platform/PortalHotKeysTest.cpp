// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The GlobalShortcuts portal client against a small stand-in of the portal on a private session
// bus (run under dbus-run-session with session-bus.conf): the session and the binding asked for,
// presses coming back as Activated, and the desktops that offer no such portal or refuse.
#include "platform/portal/PortalHotKeys.h"

#include "TestHotKeyCombinations.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>

namespace {

// The real portal's well-known name, which only one connection can own at a time; this is why the
// test needs a private bus.
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString sessionPath = QStringLiteral("/org/freedesktop/portal/desktop/session/x/pm");

// One shortcut as the client sent it in BindShortcuts, kept so that the test can compare it
// afterwards.
struct Bound {
    QString id;
    QString trigger;
    QString description;
};

// Answers CreateSession and BindShortcuts through Response signals sent to the caller alone,
// before the method's own reply, as a quick portal does.
class StandInPortal : public QDBusVirtualObject {
public:
    explicit StandInPortal(QString offered)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal")))
        , interface(std::move(offered)) {
        // The object is registered before the name is claimed, so a client that sees the name
        // finds the object already there.
        bus.registerVirtualObject(desktopPath, this);
        bus.registerService(service);
    }
    ~StandInPortal() override {
        bus.unregisterService(service);
        bus.unregisterObject(desktopPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != interface)
            return false;
        // Both methods carry their options map as the last argument, although the arguments before
        // it differ.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().back());
        // The request path follows the portal's rule, built from the caller's unique name and its
        // token: ":1.42" loses the colon and becomes "1_42", so token "t" gives
        // /org/freedesktop/portal/desktop/request/1_42/t. The client can work this out in advance
        // and listen there before it calls.
        QString sender = message.service().mid(1).replace(u'.', u'_');
        const QString request = desktopPath + QStringLiteral("/request/") + sender + u'/' +
                                options.value(QStringLiteral("handle_token")).toString();
        QVariantMap results;
        if (message.member() == QStringLiteral("CreateSession")) {
            ++sessions;
            results.insert(QStringLiteral("session_handle"), sessionPath);
        } else if (message.member() == QStringLiteral("BindShortcuts")) {
            // Remembered because activate() sends its signal to this one connection rather than to
            // the whole bus.
            caller = message.service();
            boundSession = message.arguments().at(0).value<QDBusObjectPath>().path();
            readShortcuts(message.arguments().at(1).value<QDBusArgument>());
        } else {
            return false;
        }
        // Sent ahead of the reply below, so a client that starts listening only once it has the
        // reply would miss it. The signal has to go to exactly the path the client worked out.
        QDBusMessage response = QDBusMessage::createTargetedSignal(
            message.service(), request, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        // A code other than 0 refuses. It applies to both methods, so a refusing portal already
        // turns down CreateSession.
        response << answer << results;
        connection.send(response);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        return true;
    }

    // Session and shortcut are free to choose, so a test can also send presses that the client has
    // to ignore.
    void activate(const QString& session, const QString& shortcut) {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            caller, desktopPath, shortcutsInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut << qulonglong(1234)
               << QVariantMap();
        bus.send(signal);
    }

    QDBusConnection bus;
    QString interface;
    // Public so that a test can set it; it has to be set before the client makes its calls.
    uint answer = 0;
    int sessions = 0;
    QString caller;
    QString boundSession;
    QList<Bound> shortcuts;

private:
    // Reads an array of structures, each an id and a property map. QDBusArgument is read as a
    // stream, so the begin and end calls have to mirror that nesting exactly. A property that was
    // not sent becomes an empty string.
    void readShortcuts(const QDBusArgument& argument) {
        argument.beginArray();
        while (!argument.atEnd()) {
            QString id;
            QVariantMap properties;
            argument.beginStructure();
            argument >> id >> properties;
            argument.endStructure();
            shortcuts.append({id, properties.value(QStringLiteral("preferred_trigger")).toString(),
                              properties.value(QStringLiteral("description")).toString()});
        }
        argument.endArray();
    }
};

} // namespace

class PortalHotKeysTest : public QObject {
    Q_OBJECT

private slots:
    void bindsAndReportsPresses() {
        StandInPortal portal(shortcutsInterface);
        PortalHotKeys keys(QDBusConnection::sessionBus());
        std::vector<std::uint32_t> pressed;
        keys.registerHotKeys(testHotKeyCombinations(),
                             [&pressed](std::uint32_t id) { pressed.push_back(id); });
        QTRY_COMPARE(keys.state(), PortalHotKeys::State::bound);
        QCOMPARE(portal.sessions, 1);
        QCOMPARE(keys.sessionHandle(), sessionPath);
        QCOMPARE(portal.boundSession, sessionPath);
        QCOMPARE(portal.shortcuts.size(), 3);
        // In the order of the test combinations. The presses below show which number each one
        // reports: "area" 1, "full-screen" 2 and "window" 3.
        const QStringList ids{"area", "full-screen", "window"};
        // The expected spelling of a trigger: modifiers in the order CTRL, SHIFT, ALT, then the
        // key, joined by plus signs.
        const QStringList triggers{"CTRL+SHIFT+2", "CTRL+SHIFT+1", "CTRL+SHIFT+ALT+3"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(portal.shortcuts[i].id, ids[i]);
            QCOMPARE(portal.shortcuts[i].trigger, triggers[i]);
            QVERIFY(!portal.shortcuts[i].description.isEmpty());
        }

        // Five presses are sent and three count. The second names a shortcut that was not bound,
        // and the third a bound one but in another session.
        portal.activate(sessionPath, QStringLiteral("full-screen"));
        portal.activate(sessionPath, QStringLiteral("unknown"));
        portal.activate(QStringLiteral("/org/freedesktop/portal/desktop/session/x/other"),
                        QStringLiteral("area"));
        portal.activate(sessionPath, QStringLiteral("window"));
        portal.activate(sessionPath, QStringLiteral("area"));
        QTRY_COMPARE(pressed.size(), std::size_t(2 + 1));
        // The three expected presses are in; the wait lets a wrongly accepted one show up before
        // the list is compared.
        QTest::qWait(100);
        // Messages from one connection arrive in the order they were sent, so the order can be
        // checked too: "full-screen", "window", "area".
        QCOMPARE(pressed, (std::vector<std::uint32_t>{2, 3, 1}));
    }

    // No portal on the bus, a portal without the interface, or one that refuses: nothing is
    // bound, nothing is reported, and nothing hangs.
    void unavailable_data() {
        QTest::addColumn<QString>("offered"); // empty: no portal at all
        QTest::addColumn<uint>("answer");
        QTest::newRow("no portal") << QString() << 0u;
        QTest::newRow("no GlobalShortcuts")
            << QStringLiteral("org.freedesktop.portal.Screenshot") << 0u;
        QTest::newRow("refused") << shortcutsInterface << 2u;
    }
    void unavailable() {
        QFETCH(QString, offered);
        QFETCH(uint, answer);
        std::unique_ptr<StandInPortal> portal;
        // The portal has to be up, with its answer set, before the client starts asking.
        if (!offered.isEmpty()) {
            portal = std::make_unique<StandInPortal>(offered);
            portal->answer = answer;
        }
        PortalHotKeys keys(QDBusConnection::sessionBus());
        int reports = 0;
        keys.registerHotKeys(testHotKeyCombinations(), [&reports](std::uint32_t) { ++reports; });
        // Given 15 seconds, more than the usual wait of these macros, as the client may take
        // longer to give up than to succeed.
        QTRY_COMPARE_WITH_TIMEOUT(keys.state(), PortalHotKeys::State::unavailable, 15000);
        if (portal) {
            portal->caller = QDBusConnection::sessionBus().baseService();
            portal->activate(sessionPath, QStringLiteral("area"));
        }
        QTest::qWait(100);
        QCOMPARE(reports, 0);
    }
};

QTEST_GUILESS_MAIN(PortalHotKeysTest)
#include "PortalHotKeysTest.moc"
