// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The GlobalShortcuts portal client against a small stand-in of the portal on a private session
// bus (run under dbus-run-session with session-bus.conf): the session, the proposals in both
// CreateSession and BindShortcuts, the list that says what holds, presses coming back as
// Activated, and the portals that bind elsewhere, bind nothing, lack a method or refuse. The
// real KDE portal is driven by tests/app/hotkeys-kde.sh; here are the answers it cannot be made
// to give.
#include "platform/portal/PortalHotKeys.h"

#include "TestHotKeyCombinations.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QTest>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString sessionPath = QStringLiteral("/org/freedesktop/portal/desktop/session/x/pm");
const QStringList ourNames{"area", "full-screen", "window"};

// One entry of an a(sa{sv}) list, as the portal sends and receives them.
struct Shortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

QList<Shortcut> shortcutsNamed(const QStringList& names) {
    QList<Shortcut> shortcuts;
    for (const QString& name : names)
        shortcuts.append(
            {name, {{QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Shift+2")}}});
    return shortcuts;
}

} // namespace

Q_DECLARE_METATYPE(Shortcut)

namespace {

// Where a portal takes the proposed shortcuts: KDE Plasma 5.27 binds CreateSession's
// `shortcuts` option and answers BindShortcuts with nothing, the current API binds through
// BindShortcuts.
enum class BindsAt { createSession, bindShortcuts, nowhere };

struct Behaviour {
    QString offered = shortcutsInterface; // empty: no portal on the bus at all
    uint createAnswer = 0;
    BindsAt bindsAt = BindsAt::bindShortcuts;
    bool createReports = false; // CreateSession's results list what it bound
    uint bindAnswer = 0;
    bool bindReports = true; // BindShortcuts' results list what is bound
    bool lists = true;       // ListShortcuts exists
    QStringList taken;       // names the portal never binds (another program holds the keys)
    QVariant listed;         // when valid, ListShortcuts' `shortcuts`, whatever is bound
};

} // namespace

Q_DECLARE_METATYPE(Behaviour)

namespace {

// Answers the portal's methods through Response signals sent to the caller alone, before the
// method's own reply, as a quick portal does.
class StandInPortal : public QDBusVirtualObject {
public:
    explicit StandInPortal(Behaviour behaving)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal")))
        , behaviour(std::move(behaving)) {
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
        if (message.interface() != behaviour.offered)
            return false;
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().back());
        uint answer = 0;
        QVariantMap results;
        if (message.member() == QStringLiteral("CreateSession")) {
            caller = message.service();
            createProposals = readShortcuts(options.value(QStringLiteral("shortcuts")));
            answer = behaviour.createAnswer;
            results.insert(QStringLiteral("session_handle"), sessionPath);
            if (behaviour.bindsAt == BindsAt::createSession)
                bind(createProposals);
            if (behaviour.createReports)
                results.insert(QStringLiteral("shortcuts"),
                               QVariant::fromValue(shortcutsNamed(bound)));
        } else if (message.member() == QStringLiteral("BindShortcuts")) {
            boundSession = message.arguments().at(0).value<QDBusObjectPath>().path();
            bindProposals = readShortcuts(message.arguments().at(1));
            answer = behaviour.bindAnswer;
            if (behaviour.bindsAt == BindsAt::bindShortcuts && answer == 0)
                bind(bindProposals);
            if (behaviour.bindReports)
                results.insert(QStringLiteral("shortcuts"),
                               QVariant::fromValue(shortcutsNamed(bound)));
        } else if (message.member() == QStringLiteral("ListShortcuts") && behaviour.lists) {
            results.insert(QStringLiteral("shortcuts"),
                           behaviour.listed.isValid() ? behaviour.listed
                                                      : QVariant::fromValue(shortcutsNamed(bound)));
        } else {
            return false;
        }
        calls.append(message.member());
        const QString request = desktopPath + QStringLiteral("/request/") +
                                message.service().mid(1).replace(u'.', u'_') + u'/' +
                                options.value(QStringLiteral("handle_token")).toString();
        QDBusMessage response = QDBusMessage::createTargetedSignal(
            message.service(), request, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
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
    Behaviour behaviour;
    QString caller;
    QStringList calls;
    QList<Shortcut> createProposals;
    QList<Shortcut> bindProposals;
    QString boundSession;
    QStringList bound;

private:
    void bind(const QList<Shortcut>& proposals) {
        for (const Shortcut& shortcut : proposals)
            if (!behaviour.taken.contains(shortcut.id))
                bound.append(shortcut.id);
    }

    static QList<Shortcut> readShortcuts(const QVariant& value) {
        if (value.metaType() != QMetaType::fromType<QDBusArgument>())
            return {};
        return qdbus_cast<QList<Shortcut>>(value.value<QDBusArgument>());
    }
};

void checkProposals(const QList<Shortcut>& proposals, const char* where) {
    const QStringList triggers{"CTRL+SHIFT+2", "CTRL+SHIFT+1", "CTRL+SHIFT+ALT+3"};
    QVERIFY2(proposals.size() == 3, where);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(proposals[i].id == ourNames[i], where);
        QVERIFY2(proposals[i].properties.value("preferred_trigger") == triggers[i], where);
        QVERIFY2(!proposals[i].properties.value("description").toString().isEmpty(), where);
    }
}

} // namespace

class PortalHotKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
    }

    // The current API: proposed in both places, bound through BindShortcuts, then listed.
    void bindsAndReportsPresses() {
        StandInPortal portal{Behaviour{}};
        PortalHotKeys keys(QDBusConnection::sessionBus());
        std::vector<std::uint32_t> pressed;
        keys.registerHotKeys(testHotKeyCombinations(),
                             [&pressed](std::uint32_t id) { pressed.push_back(id); });
        QTRY_COMPARE(keys.state(), PortalHotKeys::State::bound);
        QCOMPARE(portal.calls, (QStringList{"CreateSession", "BindShortcuts", "ListShortcuts"}));
        QCOMPARE(keys.sessionHandle(), sessionPath);
        QCOMPARE(portal.boundSession, sessionPath);
        checkProposals(portal.createProposals, "CreateSession");
        checkProposals(portal.bindProposals, "BindShortcuts");

        portal.activate(sessionPath, QStringLiteral("full-screen"));
        portal.activate(sessionPath, QStringLiteral("unknown"));
        portal.activate(QStringLiteral("/org/freedesktop/portal/desktop/session/x/other"),
                        QStringLiteral("area"));
        portal.activate(sessionPath, QStringLiteral("window"));
        portal.activate(sessionPath, QStringLiteral("area"));
        QTRY_COMPARE(pressed.size(), std::size_t(2 + 1));
        QTest::qWait(100);
        QCOMPARE(pressed, (std::vector<std::uint32_t>{2, 3, 1}));
    }

    // KDE Plasma 5.27: bound with the session and said so. BindShortcuts is not asked for, as it
    // would open the desktop's shortcut settings at every start.
    void boundWithTheSession() {
        Behaviour plasma527;
        plasma527.bindsAt = BindsAt::createSession;
        plasma527.createReports = true;
        plasma527.bindReports = false;
        StandInPortal portal(plasma527);
        PortalHotKeys keys(QDBusConnection::sessionBus());
        std::vector<std::uint32_t> pressed;
        keys.registerHotKeys(testHotKeyCombinations(),
                             [&pressed](std::uint32_t id) { pressed.push_back(id); });
        QTRY_COMPARE(keys.state(), PortalHotKeys::State::bound);
        QStringList names = keys.boundNames().values();
        names.sort();
        QCOMPARE(names, (QStringList{"area", "full-screen", "window"}));
        portal.activate(sessionPath, QStringLiteral("area"));
        QTRY_COMPARE(pressed, std::vector<std::uint32_t>{1});
        QCOMPARE(portal.calls, QStringList{"CreateSession"});
    }

    // What the portal reports decides, wherever it bound: bound with the names it holds, or
    // unavailable when it holds none of ours, refuses or is missing; nothing hangs.
    void boundAsReported_data() {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<QStringList>("expected"); // empty: unavailable
        const Behaviour current;
        Behaviour plasma527;
        plasma527.bindsAt = BindsAt::createSession;
        plasma527.bindReports = false;
        QTest::newRow("current API") << current << ourNames;
        QTest::newRow("bound at CreateSession, BindShortcuts binds nothing")
            << plasma527 << ourNames;
        Behaviour failing = plasma527;
        failing.bindAnswer = 2;
        QTest::newRow("bound at CreateSession, BindShortcuts fails") << failing << ourNames;
        Behaviour unlisted = current;
        unlisted.lists = false;
        QTest::newRow("no ListShortcuts, BindShortcuts reports") << unlisted << ourNames;
        Behaviour taken = current;
        taken.taken = QStringList{"area"};
        QTest::newRow("one taken") << taken << QStringList{"full-screen", "window"};
        Behaviour unbound = current;
        unbound.bindsAt = BindsAt::nowhere;
        QTest::newRow("binds nothing, lists nothing") << unbound << QStringList();
        Behaviour silent = plasma527;
        silent.lists = false;
        QTest::newRow("bound at CreateSession, nothing reports it") << silent << QStringList();
        Behaviour allTaken = current;
        allTaken.taken = ourNames;
        QTest::newRow("all taken") << allTaken << QStringList();
        Behaviour strangers = unbound;
        strangers.listed = QVariant::fromValue(shortcutsNamed({"other", "Area"}));
        QTest::newRow("lists others only") << strangers << QStringList();
        Behaviour malformed = unbound;
        malformed.listed = QStringLiteral("area");
        QTest::newRow("list of the wrong type") << malformed << QStringList();
        Behaviour refusedBinding = current;
        refusedBinding.bindAnswer = 1;
        QTest::newRow("BindShortcuts refused") << refusedBinding << QStringList();
        Behaviour refusedSession = plasma527;
        refusedSession.createAnswer = 2;
        QTest::newRow("CreateSession refused") << refusedSession << QStringList();
        Behaviour absent;
        absent.offered = QStringLiteral("org.freedesktop.portal.Screenshot");
        QTest::newRow("no GlobalShortcuts") << absent << QStringList();
        absent.offered.clear();
        QTest::newRow("no portal") << absent << QStringList();
    }
    void boundAsReported() {
        QFETCH(Behaviour, behaviour);
        QFETCH(QStringList, expected);
        std::unique_ptr<StandInPortal> portal;
        if (!behaviour.offered.isEmpty())
            portal = std::make_unique<StandInPortal>(behaviour);
        PortalHotKeys keys(QDBusConnection::sessionBus());
        std::vector<std::uint32_t> pressed;
        keys.registerHotKeys(testHotKeyCombinations(),
                             [&pressed](std::uint32_t id) { pressed.push_back(id); });
        const auto settled =
            expected.isEmpty() ? PortalHotKeys::State::unavailable : PortalHotKeys::State::bound;
        QTRY_COMPARE_WITH_TIMEOUT(keys.state(), settled, 15000);
        QStringList names = keys.boundNames().values();
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
        if (!expected.isEmpty()) {
            portal->activate(sessionPath, QStringLiteral("window"));
            QTRY_COMPARE(pressed, std::vector<std::uint32_t>{3});
        }
        // Settled for good: nothing more is asked afterwards.
        if (portal) {
            const QStringList calls = portal->calls;
            QTest::qWait(100);
            QCOMPARE(portal->calls, calls);
        }
        QCOMPARE(keys.state(), settled);
    }

    // The desktop records the symbol that Shift gives, not Shift itself: Ctrl+Shift with the 1
    // key is Ctrl+! on a US layout, Ctrl+1 on a French one, Ctrl+! on a German one too, where
    // Shift with the 3 key gives §.
    void triggerFollowsTheLayout_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("triggers");
        QTest::newRow("us") << "us" << QStringList{"CTRL+at", "CTRL+exclam", "CTRL+ALT+numbersign"};
        QTest::newRow("fr") << "fr" << QStringList{"CTRL+2", "CTRL+1", "CTRL+ALT+3"};
        QTest::newRow("de") << "de" << QStringList{"CTRL+quotedbl", "CTRL+exclam", "CTRL+ALT+section"};
        QTest::newRow("gb") << "gb" << QStringList{"CTRL+quotedbl", "CTRL+exclam", "CTRL+ALT+sterling"};
        QTest::newRow("no keymap")
            << "" << QStringList{"CTRL+SHIFT+2", "CTRL+SHIFT+1", "CTRL+SHIFT+ALT+3"};
    }
    void triggerFollowsTheLayout() {
        QFETCH(QString, layout);
        QFETCH(QStringList, triggers);
        std::optional<KeyboardKeymap> keymap;
        if (!layout.isEmpty()) {
            keymap = KeyboardKeymap::ofLayout(layout.toLatin1().constData());
            QVERIFY(keymap);
        }
        QStringList proposed;
        for (const HotKeyCombination& combination : testHotKeyCombinations())
            proposed << PortalHotKeys::trigger(combination, keymap);
        QCOMPARE(proposed, triggers);
    }
};

QTEST_GUILESS_MAIN(PortalHotKeysTest)
#include "PortalHotKeysTest.moc"
