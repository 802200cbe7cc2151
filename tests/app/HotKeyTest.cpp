// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The app's hot keys: their raw values, the dispatch of an id to its capture, the deferral of
// a press to the event loop, and the guard against a second capture. The platform's key grabs
// stand aside for a fake that presses ids on demand.
#include "AppTestSupport.h"
#include "FakeCaptureTool.h"
#include "app/CommandLine.h"
#include "app/HotKeyTable.h"

#include <variant>

using HotKey = AppDelegate::HotKey;

namespace {

class FakeHotKeys : public HotKeys {
public:
    void registerHotKeys(std::vector<HotKeyCombination> table, Handler onPress) override {
        ++registrations;
        combinations = std::move(table);
        handler = std::move(onPress);
    }
    void press(std::uint32_t id) const { handler(id); }

    std::vector<HotKeyCombination> combinations;
    Handler handler;
    int registrations = 0;
};

} // namespace

class HotKeyTest : public QObject {
    Q_OBJECT

    QTemporaryDir runtime;

    // Delegates made here get `keys` as their hot keys.
    AppServices services(FakeHotKeys*& keys) const {
        AppServices result = fakes.services();
        result.hotKeys = [&keys] {
            auto made = std::make_unique<FakeHotKeys>();
            keys = made.get();
            return made;
        };
        return result;
    }
    Fakes fakes;

private slots:
    void initTestCase() {
        QVERIFY(QFile::setPermissions(runtime.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }

    void rawValues_data() {
        QTest::addColumn<quint32>("raw");
        QTest::addColumn<int>("key"); // -1: none
        QTest::newRow("0") << 0u << -1;
        QTest::newRow("1: area") << 1u << int(HotKey::area);
        QTest::newRow("2: full screen") << 2u << int(HotKey::fullScreen);
        QTest::newRow("3: window") << 3u << int(HotKey::window);
        QTest::newRow("4") << 4u << -1;
        QTest::newRow("max") << 0xffffffffu << -1;
    }
    void rawValues() {
        QFETCH(quint32, raw);
        QFETCH(int, key);
        const std::optional<HotKey> made = AppDelegate::hotKey(raw);
        QCOMPARE(made.has_value(), key >= 0);
        if (made)
            QCOMPARE(int(*made), key);
        QCOMPARE(std::uint32_t(HotKey::area), 1u);
        QCOMPARE(std::uint32_t(HotKey::fullScreen), 2u);
        QCOMPARE(std::uint32_t(HotKey::window), 3u);
    }

    // The app's one table reaches the platform whole: the ids it reports, the physical keys,
    // the names and triggers desktops bind by, and the French texts their settings show.
    void tableHandedToThePlatform() {
        FakeCaptureTool tool;
        FakeHotKeys* keys = nullptr;
        AppDelegate app(services(keys), tool.path());
        app.registerHotKeys();
        QVERIFY(keys);
        const std::vector<HotKeyCombination>& got = keys->combinations;
        QCOMPARE(got.size(), size_t(3));
        const struct {
            std::uint32_t id;
            int digit;
            bool alt;
            const char* name;
            const char* trigger;
            const char* description;
            QStringList arguments;
        } expected[] = {
            {1, 2, false, "area", "CTRL+SHIFT+2", "Capturer une zone", {"capture", "area"}},
            {2,
             1,
             false,
             "full-screen",
             "CTRL+SHIFT+1",
             "Capturer l'écran entier",
             {"capture", "screen"}},
            {3,
             3,
             true,
             "window",
             "CTRL+SHIFT+ALT+3",
             "Capturer une fenêtre",
             {"capture", "window"}},
        };
        for (size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].id, expected[i].id);
            QCOMPARE(got[i].digit, expected[i].digit);
            QCOMPARE(got[i].alt, expected[i].alt);
            QCOMPARE(got[i].name, QString::fromUtf8(expected[i].name));
            QCOMPARE(got[i].trigger, QString::fromUtf8(expected[i].trigger));
            QCOMPARE(got[i].description, QString::fromUtf8(expected[i].description));
            QCOMPARE(got[i].arguments, expected[i].arguments);
            // A launch with these arguments asks for the capture the key stands for.
            const CommandLineResult launch =
                parseCommandLine(got[i].arguments, QStringLiteral("/"));
            QVERIFY(std::holds_alternative<AppRequest>(launch));
            QCOMPARE(std::get<AppRequest>(launch).action, AppRequest::Action::capture);
            QCOMPARE(std::get<AppRequest>(launch).capture, hotKeyEntry(got[i].id)->capture);
        }
    }

    // Each id starts the capture of its menu item; any other starts nothing.
    void dispatch_data() {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QStringList>("arguments"); // empty: no capture
        QTest::newRow("area") << 1u << QStringList{"-i", "-x"};
        QTest::newRow("full screen") << 2u << QStringList{"-x", "-m"};
        QTest::newRow("window") << 3u << QStringList{"-i", "-W", "-x"};
        QTest::newRow("0") << 0u << QStringList{};
        QTest::newRow("4") << 4u << QStringList{};
    }
    void dispatch() {
        QFETCH(quint32, id);
        QFETCH(QStringList, arguments);
        FakeCaptureTool tool;
        tool.setBehaviour(QStringLiteral("cancel"));
        AppDelegate app(fakes.services(), tool.path());
        app.handleHotKey(id);
        QCOMPARE(app.isCapturing(), !arguments.isEmpty());
        if (arguments.isEmpty()) {
            QTest::qWait(400);
            QVERIFY(tool.calls().isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(tool.calls().size(), 1, 15000);
        const QStringList got = tool.calls().front();
        QCOMPARE(got.mid(0, got.size() - 1), arguments);
        QTRY_VERIFY(!app.isCapturing());
    }

    // The launch registers the keys once; a press returns before anything starts, and the
    // capture begins from the event loop. A second press while it runs starts nothing.
    void pressDeferredAndGuarded() {
        FakeCaptureTool tool;
        tool.setBehaviour(QStringLiteral("hold"));
        FakeHotKeys* keys = nullptr;
        auto app = std::make_unique<AppDelegate>(services(keys), tool.path());
        app->applicationDidFinishLaunching();
        QVERIFY(keys);
        QCOMPARE(keys->registrations, 1);
        app->registerHotKeys();
        QCOMPARE(keys->registrations, 1);

        keys->press(2);
        QVERIFY(!app->isCapturing());
        QTRY_VERIFY(app->isCapturing());
        QTRY_COMPARE_WITH_TIMEOUT(tool.calls().size(), 1, 15000);
        keys->press(1);
        keys->press(3);
        QTest::qWait(400);
        QCOMPARE(tool.calls().size(), 1);
        QCOMPARE(tool.calls().front().mid(0, 2), (QStringList{"-x", "-m"}));
        tool.release();
        QTRY_COMPARE(app->editors().size(), std::size_t(1));
    }

    // A press whose capture has not started yet dies with the delegate.
    void pressAfterDelegateGone() {
        FakeCaptureTool tool;
        FakeHotKeys* keys = nullptr;
        auto app = std::make_unique<AppDelegate>(services(keys), tool.path());
        app->registerHotKeys();
        QVERIFY(keys);
        const HotKeys::Handler handler = keys->handler;
        handler(1);
        app.reset();
        QTest::qWait(400);
        QVERIFY(tool.calls().isEmpty());
    }
};

QTEST_MAIN(HotKeyTest)
#include "HotKeyTest.moc"
