// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// What the display server shows of a window the app hides, on a real X server with openbox as
// the window manager: while the window is managed it is not withdrawn, and once it reads as
// withdrawn the frame openbox drew around it is off the screen too. Run inside a private X
// session (tests/rigs/run-in-xsession.sh).
#include "platform/DisplayServer.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// A client of the test's own, which sees the server as any other program does.
class Observer {
public:
    Observer()
        : connection(xcb_connect(nullptr, nullptr)) {
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~Observer() { xcb_disconnect(connection); }

    // The child of the root that holds `window`: the window manager's frame, or the window.
    xcb_window_t topLevel(xcb_window_t window) const {
        for (;;) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
            if (!tree)
                return window;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == root || parent == XCB_WINDOW_NONE)
                return window;
            window = parent;
        }
    }
    // Mapped, with every ancestor mapped: on the screen.
    bool viewable(xcb_window_t window) const {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return shown;
    }

private:
    xcb_connection_t* connection;
    xcb_window_t root = 0;
};

class Plain : public QRasterWindow {
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

class DisplayServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void aWindowNeverShownIsWithdrawn() {
        Plain window;
        QVERIFY(DisplayServer::windowWithdrawn(window));
        window.create();
        QVERIFY(DisplayServer::windowWithdrawn(window));
        DisplayServer::sync();
    }

    // Hidden again and again, as a window that leaves for each capture: each time the frame is
    // off the screen by the time the window reads as withdrawn.
    void theFrameGoesWithTheWindow() {
        Observer observer;
        Plain window;
        window.resize(200, 120);
        for (int round = 0; round < 3; ++round) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY(!DisplayServer::windowWithdrawn(window));
            const xcb_window_t frame = observer.topLevel(xcb_window_t(window.winId()));
            QVERIFY2(frame != xcb_window_t(window.winId()), "openbox put no frame around it");
            QVERIFY(observer.viewable(frame));

            window.hide();
            QTRY_VERIFY(DisplayServer::windowWithdrawn(window));
            QVERIFY(!observer.viewable(frame));
            QVERIFY(!observer.viewable(xcb_window_t(window.winId())));
        }
    }
};

QTEST_MAIN(DisplayServerTest)
#include "DisplayServerTest.moc"
