// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/SelectionModel.h"

#include <QTest>

namespace {

// Feeds SelectionModel pointer positions by hand, with no window or screen involved, and checks
// the rectangle it highlights, the one release returns and the window it then names. Each test
// builds its own model from this desktop and the list below, then calls press, movePointer,
// release and toggleMode in the order a user's gestures would. Two tables cover positions in area
// and window mode; the other tests cover sequences where something from an earlier step could leak
// into a later one.
const QRect desktop(0, 0, 3000, 1200);

// Topmost first: a dialog over an editor, and a window hanging off the right edge.
std::vector<WindowFrame> windows() {
    // The ids are 11 times the one-based position, and windowUnderThePointer turns an id back into
    // an index that way, so a fourth entry needs 44.
    return {{QRect(200, 150, 400, 300), 11},
            {QRect(100, 100, 1200, 800), 22},
            {QRect(2800, 500, 500, 300), 33}};
}

using Steps =
    QList<QPoint>; // press at the first point, move through the others, release at the last

} // namespace

class SelectionModelTest : public QObject {
    Q_OBJECT

private slots:
    void areaDrag_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QRect>("chosen"); // null: nothing chosen
        QTest::newRow("down and right")
            << Steps{{100, 100}, {250, 180}, {400, 350}} << QRect(100, 100, 300, 250);
        QTest::newRow("up and left") << Steps{{400, 350}, {100, 100}} << QRect(100, 100, 300, 250);
        QTest::newRow("across the screens")
            << Steps{{1800, 500}, {2100, 700}} << QRect(1800, 500, 300, 200);
        // Width and height are the plain difference of the two points, 11 - 10 = 1; the far corner
        // is not counted in.
        QTest::newRow("one pixel") << Steps{{10, 10}, {11, 11}} << QRect(10, 10, 1, 1);
        QTest::newRow("off the desktop is cut")
            << Steps{{2900, 1100}, {3500, 1600}} << QRect(2900, 1100, 100, 100);
        QTest::newRow("a click chooses nothing") << Steps{{100, 100}, {100, 100}} << QRect();
        QTest::newRow("a line chooses nothing") << Steps{{100, 100}, {100, 400}} << QRect();
        QTest::newRow("back to the start") << Steps{{100, 100}, {300, 300}, {100, 100}} << QRect();
    }

    void areaDrag() {
        QFETCH(Steps, steps);
        QFETCH(QRect, chosen);
        SelectionModel model(desktop, windows(), SelectionMode::area);
        model.press(steps.front());
        QVERIFY(model.isDragging());
        for (qsizetype i = 1; i + 1 < steps.size(); ++i)
            model.movePointer(steps[i]);
        model.movePointer(steps.back());
        // What is shown while dragging is what the release chooses.
        QCOMPARE(model.highlight().value_or(QRect()), chosen);
        // No selection becomes QRect() here, so an empty rectangle handed back in its place, such
        // as 0 by 300 at (100, 100), would still fail.
        QCOMPARE(model.release(steps.back()).value_or(QRect()), chosen);
        QVERIFY(!model.isDragging());
    }

    void afterAClickTheUserDragsAgain() {
        SelectionModel model(desktop, windows(), SelectionMode::area);
        model.press({50, 50});
        QVERIFY(!model.release({50, 50}));
        QVERIFY(!model.highlight());
        // A start kept from the click at (50, 50) would give 30 by 50 instead of 20 by 30.
        model.press({60, 70});
        QCOMPARE(model.release({80, 100}), QRect(60, 70, 20, 30));
    }

    // The button of the click that started the capture may come up over the overlay.
    void releaseWithoutPressChoosesNothing() {
        for (const SelectionMode mode : {SelectionMode::area, SelectionMode::window}) {
            SelectionModel model(desktop, windows(), mode);
            // Puts the pointer over the dialog, so in window mode there is a window to take and
            // only the missing press prevents it.
            model.movePointer({300, 200});
            QVERIFY(!model.release({300, 200}));
        }
    }

    void windowUnderThePointer_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("window"); // null: none
        QTest::addColumn<uint>("id");      // 0: none
        QTest::newRow("dialog on top") << QPoint(300, 200) << QRect(200, 150, 400, 300) << 11u;
        // The last pixel inside the dialog: 200 + 400 - 1 = 599 and 150 + 300 - 1 = 449. The next
        // row is one pixel further right.
        QTest::newRow("dialog's corner") << QPoint(599, 449) << QRect(200, 150, 400, 300) << 11u;
        QTest::newRow("editor beside the dialog")
            << QPoint(600, 449) << QRect(100, 100, 1200, 800) << 22u;
        QTest::newRow("editor below it") << QPoint(150, 850) << QRect(100, 100, 1200, 800) << 22u;
        QTest::newRow("desktop") << QPoint(2000, 100) << QRect() << 0u;
        // The rectangle is cut to the desktop; the window it belongs to is still named whole.
        QTest::newRow("window cut by the edge")
            << QPoint(2900, 600) << QRect(2800, 500, 200, 300) << 33u;
    }

    void windowUnderThePointer() {
        QFETCH(QPoint, pointer);
        QFETCH(QRect, window);
        QFETCH(uint, id);
        SelectionModel model(desktop, windows(), SelectionMode::window);
        model.movePointer(pointer);
        QCOMPARE(model.highlight().value_or(QRect()), window);
        model.press(pointer);
        QCOMPARE(model.release(pointer).value_or(QRect()), window);
        const std::optional<WindowFrame> chosen = model.chosenWindow();
        QCOMPARE(chosen ? uint(chosen->window) : 0u, id);
        // Finds the entry again from its id, 33 / 11 - 1 = 2, and expects its full width of 500
        // where the highlight had 200. The guard also keeps the desktop row out: its unsigned id
        // of 0 would give an index far out of range.
        if (chosen)
            QCOMPARE(chosen->rect, windows()[id / 11 - 1].rect);
    }

    // An area drawn after a window was taken names no window: nothing of its own to read.
    void anAreaNamesNoWindow() {
        SelectionModel model(desktop, windows(), SelectionMode::window);
        model.press({300, 200});
        QVERIFY(model.release({300, 200}));
        QCOMPARE(model.chosenWindow().value_or(WindowFrame()).window, 11u);
        model.toggleMode();
        model.press({300, 200});
        QCOMPARE(model.release({400, 300}), QRect(300, 200, 100, 100));
        QVERIFY(!model.chosenWindow());
    }

    void windowFollowsThePointer() {
        SelectionModel model(desktop, windows(), SelectionMode::window);
        QVERIFY(!model.highlight()); // no pointer known yet
        model.movePointer({300, 200});
        QCOMPARE(model.highlight(), QRect(200, 150, 400, 300));
        model.movePointer({150, 850});
        QCOMPARE(model.highlight(), QRect(100, 100, 1200, 800));
        // The window under the release is the one taken.
        model.press({150, 850});
        // No movePointer comes after the press over the editor, so release has to look the window
        // up from its own argument.
        QCOMPARE(model.release({300, 200}), QRect(200, 150, 400, 300));
    }

    void spaceSwitchesModes() {
        SelectionModel model(desktop, windows(), SelectionMode::area);
        model.movePointer({300, 200});
        QVERIFY(!model.highlight());
        model.toggleMode();
        QCOMPARE(model.mode(), SelectionMode::window);
        // The pointer has not moved since the switch, so the model must remember its position in
        // area mode too.
        QCOMPARE(model.highlight(), QRect(200, 150, 400, 300));
        model.toggleMode();
        QCOMPARE(model.mode(), SelectionMode::area);
        QVERIFY(!model.highlight());
    }

    void noSwitchInTheMiddleOfADrag() {
        SelectionModel model(desktop, windows(), SelectionMode::area);
        model.press({10, 10});
        model.movePointer({300, 200});
        // Ignored while the button is down, and the start of the drag survives it: 300 - 10 = 290
        // by 200 - 10 = 190.
        model.toggleMode();
        QCOMPARE(model.mode(), SelectionMode::area);
        QCOMPARE(model.release({300, 200}), QRect(10, 10, 290, 190));
    }
};

QTEST_GUILESS_MAIN(SelectionModelTest)
#include "SelectionModelTest.moc"
