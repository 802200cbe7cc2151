// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The X11 hot keys on a real X server: presses sent through XTest on a connection of the
// test's own, so they come from outside the app as a user's keyboard's would. Run inside a
// private X session (tests/rigs/run-in-xsession.sh).
#include "platform/x11/XcbHotKeys.h"

#include "TestHotKeyCombinations.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

// evdev keycodes + 8, as Xvfb numbers them.
constexpr xcb_keycode_t key1 = 10, key2 = 11, key3 = 12;
constexpr xcb_keycode_t control = 37, shift = 50, alt = 64, capsLock = 66, numLock = 77;
constexpr std::uint16_t ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;

// A second client of the same X server: the "user" pressing keys, or another program.
class OtherClient {
public:
    OtherClient()
        : connection(xcb_connect(nullptr, nullptr)) {
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(connection); }

    // Presses the keys in order and releases them in reverse, then waits for the server.
    void press(const QList<int>& keys) {
        for (int key : keys)
            fake(XCB_KEY_PRESS, key);
        for (auto key = keys.crbegin(); key != keys.crend(); ++key)
            fake(XCB_KEY_RELEASE, *key);
        sync();
    }
    void fake(std::uint8_t type, int key) {
        xcb_test_fake_input(connection, type, xcb_keycode_t(key), XCB_CURRENT_TIME, root, 0, 0, 0);
    }
    bool grab(std::uint16_t modifiers, xcb_keycode_t key) {
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, root, modifiers, key,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    void sync() {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    xcb_connection_t* connection;
    xcb_window_t root = 0;
};

struct Pressed {
    std::vector<std::uint32_t> ids;
};

std::unique_ptr<XcbHotKeys> registered(Pressed& pressed) {
    auto keys = XcbHotKeys::forApplication();
    if (keys)
        keys->registerHotKeys(testHotKeyCombinations(),
                              [&pressed](std::uint32_t id) { pressed.ids.push_back(id); });
    return keys;
}

// Nothing more may arrive: presses are delivered within a few milliseconds when they are.
void settle() {
    QTest::qWait(150);
}

} // namespace

class XcbHotKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(XcbHotKeys::digitKeycode(1), key1);
        QCOMPARE(XcbHotKeys::digitKeycode(3), key3);
    }

    void presses_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("locks");
        QTest::addColumn<int>("id"); // 0: nothing reported
        QTest::newRow("Ctrl+Shift+2: area")
            << QList<int>{control, shift, key2} << QList<int>{} << 1;
        QTest::newRow("Ctrl+Shift+1: full screen")
            << QList<int>{control, shift, key1} << QList<int>{} << 2;
        QTest::newRow("Ctrl+Shift+Alt+3: window")
            << QList<int>{control, shift, alt, key3} << QList<int>{} << 3;
        QTest::newRow("Ctrl+Shift+3 is none of them")
            << QList<int>{control, shift, key3} << QList<int>{} << 0;
        QTest::newRow("Ctrl+1 is none of them") << QList<int>{control, key1} << QList<int>{} << 0;
        QTest::newRow("Ctrl+Shift+Alt+1 is none of them")
            << QList<int>{control, shift, alt, key1} << QList<int>{} << 0;
        QTest::newRow("Num Lock on")
            << QList<int>{control, shift, key1} << QList<int>{numLock} << 2;
        QTest::newRow("Caps Lock on")
            << QList<int>{control, shift, key2} << QList<int>{capsLock} << 1;
        QTest::newRow("both locks on")
            << QList<int>{control, shift, alt, key3} << QList<int>{numLock, capsLock} << 3;
        QTest::newRow("both locks on, Ctrl+Shift+3")
            << QList<int>{control, shift, key3} << QList<int>{numLock, capsLock} << 0;
    }
    void presses() {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, locks);
        QFETCH(int, id);
        Pressed pressed;
        const auto hotKeys = registered(pressed);
        QVERIFY(hotKeys);
        QCOMPARE(hotKeys->grabbedIds(), (std::vector<std::uint32_t>{1, 2, 3}));

        OtherClient user;
        for (int lock : locks)
            user.press({lock});
        auto cleanup = qScopeGuard([&] {
            for (int lock : locks)
                user.press({lock});
        });
        // Twice, so that a grab lost after the first press shows.
        for (int round = 0; round < 2; ++round)
            user.press(keys);
        if (id == 0) {
            settle();
            QCOMPARE(pressed.ids, std::vector<std::uint32_t>{});
        } else {
            QTRY_COMPARE(pressed.ids.size(), std::size_t(2));
            QCOMPARE(pressed.ids,
                     (std::vector<std::uint32_t>{std::uint32_t(id), std::uint32_t(id)}));
        }
    }

    // Another program grabbed one combination first, plainly or only with Num Lock on: that
    // one is left to it, whole, and the other two work; Qt's connection has seen no error.
    void heldByAnotherClient_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Shift+2") << int(ctrlShift);
        QTest::newRow("Ctrl+Shift+2 with Num Lock") << int(ctrlShift | XCB_MOD_MASK_2);
    }
    void heldByAnotherClient() {
        QFETCH(int, modifiers);
        OtherClient other;
        QVERIFY(other.grab(std::uint16_t(modifiers), key2));
        Pressed pressed;
        const auto hotKeys = registered(pressed);
        QVERIFY(hotKeys);
        QCOMPARE(hotKeys->grabbedIds(), (std::vector<std::uint32_t>{2, 3}));

        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QCOMPARE(xcb_connection_has_error(x11->connection()), 0);
        OtherClient user;
        user.press({control, shift, key2});
        user.press({control, shift, key1});
        user.press({control, shift, alt, key3});
        QTRY_COMPARE(pressed.ids.size(), std::size_t(2));
        QCOMPARE(pressed.ids, (std::vector<std::uint32_t>{2, 3}));
        // Qt still talks to the server: a window maps and is exposed.
        QWindow window;
        window.resize(50, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Destroying the object gives the keys back: another client can grab them all.
    void released() {
        Pressed pressed;
        registered(pressed).reset();
        OtherClient other;
        QVERIFY(other.grab(ctrlShift, key1));
        QVERIFY(other.grab(ctrlShift | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK, key2));
        QVERIFY(other.grab(ctrlShift | XCB_MOD_MASK_1, key3));
    }
};

QTEST_MAIN(XcbHotKeysTest)
#include "XcbHotKeysTest.moc"
