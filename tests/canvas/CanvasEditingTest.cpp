// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Pointer editing, history and its notifications, crop commands and the key table, driven by
// real mouse and key events through the widget.
#include "CanvasTestSupport.h"
#include "render/Renderer.h"

// Drives a canvas through a harness that sends drags and keys in image coordinates, then reads
// back the items, the pending crop, the image size and the undo depth. The harness also counts
// state change notifications in stateChanges, which tests set to zero just before the step they
// measure, since setup steps such as setTool notify as well. Each test builds its own harness, so
// no history or tool carries over. Many expected numbers rest on the default image of 1600 by 1200
// and on highlight being the tool at the start.
class CanvasEditingTest : public QObject {
    Q_OBJECT

private slots:
    void rectangleDragsBecomeAnnotations_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRectF>("added"); // null: nothing added
        QTest::addColumn<bool>("moves");   // false: the moves were merged away, as a busy
                                           // machine may do, and only the release tells the end
        QTest::newRow("3 x 3 highlight") << int(Tool::highlight) << QPointF(100, 100)
                                         << QPointF(106, 106) << QRectF(100, 100, 6, 6) << true;
        // 2 wide and 50 high: one short side is enough for the drag to be refused.
        QTest::newRow("too narrow")
            << int(Tool::highlight) << QPointF(100, 100) << QPointF(102, 150) << QRectF() << true;
        // Dragged from the high corner to the low one; the stored rectangle is normalised to start
        // at (200, 100) with a positive size.
        QTest::newRow("backwards blur") << int(Tool::blur) << QPointF(400, 300) << QPointF(200, 100)
                                        << QRectF(200, 100, 200, 200) << true;
        // The start (-100, -60) is pulled to (0, 0), which leaves 200 by 100 up to the release
        // point.
        QTest::newRow("from outside, clamped") << int(Tool::highlight) << QPointF(-100, -60)
                                               << QPointF(200, 100) << QRectF(0, 0, 200, 100) << true;
        // The end (1700, 1300) is pulled back to the image's far corner (1600, 1200), so 200 by
        // 200 remains of a drag of 300 by 300.
        QTest::newRow("beyond the top right")
            << int(Tool::blur) << QPointF(1400, 1000) << QPointF(1700, 1300)
            << QRectF(1400, 1000, 200, 200) << true;
        QTest::newRow("highlight, no move seen") << int(Tool::highlight) << QPointF(100, 100)
                                                 << QPointF(300, 160) << QRectF(100, 100, 200, 60)
                                                 << false;
        QTest::newRow("blur, no move seen") << int(Tool::blur) << QPointF(400, 300)
                                            << QPointF(200, 100) << QRectF(200, 100, 200, 200)
                                            << false;
    }
    void rectangleDragsBecomeAnnotations() {
        QFETCH(int, tool);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QRectF, added);
        QFETCH(bool, moves);
        CanvasHarness h;
        h.canvas->setTool(static_cast<Tool>(tool));
        h.stateChanges = 0;
        if (moves) {
            h.drag(from, to);
        } else {
            h.press(from);
            h.release(to);
        }
        const auto& items = h.canvas->state().items;
        // A refused drag must leave no trace: no item, no undo step and no notification.
        if (added.isNull()) {
            QVERIFY(items.empty());
            QVERIFY(!h.canvas->canUndo());
            QCOMPARE(h.stateChanges, 0);
            return;
        }
        QCOMPARE(items.size(), std::size_t(1));
        // std::get throws when the variant holds another type, so this also checks that the tool
        // made its own kind of annotation.
        const QRectF rect = tool == int(Tool::blur) ? std::get<BlurAnnotation>(items[0]).rect
                                                    : std::get<HighlightAnnotation>(items[0]).rect;
        QCOMPARE(rect, added);
        QCOMPARE(h.stateChanges, 1);
        QCOMPARE(h.undoDepth(), 1);
    }

    // The history keeps 100 steps. The 101st edit pushes out the oldest step but not its result,
    // so 100 undos end at one remaining highlight and not at an empty image.
    void hundredAndOneEdits() {
        CanvasHarness h(QSize(400, 300), QSize(440, 340));
        for (int i = 0; i < 101; ++i)
            h.drag(QPointF(i, 0), QPointF(i + 10, 10));
        QCOMPARE(h.canvas->state().items.size(), std::size_t(101));
        for (int i = 0; i < 100; ++i)
            h.canvas->undo();
        QCOMPARE(h.canvas->state().items.size(), std::size_t(1));
        QVERIFY(!h.canvas->canUndo());
        h.stateChanges = 0;
        // With no step left, undo changes nothing and does not notify either.
        h.canvas->undo();
        QCOMPARE(h.canvas->state().items.size(), std::size_t(1));
        QCOMPARE(h.stateChanges, 0);
        QVERIFY(h.canvas->canRedo());
        // A new edit after an undo starts another branch, so the steps that could be redone are
        // dropped.
        h.drag(QPointF(50, 50), QPointF(60, 60));
        QVERIFY(!h.canvas->canRedo());
    }

    // Pins the exact number of notifications per command, including the double ones. Whoever
    // listens sees each of these calls, so merging or adding one changes what this test expects.
    void stateChangeCalls() {
        CanvasHarness h;
        h.drag(QPointF(10, 10), QPointF(50, 50));
        h.stateChanges = 0;
        h.canvas->undo(); // clears the pending crop, then assigns
        QCOMPARE(h.stateChanges, 2);
        h.stateChanges = 0;
        // One call where undo makes two, because redo leaves the pending crop alone.
        h.canvas->redo();
        QCOMPARE(h.stateChanges, 1);
        h.stateChanges = 0;
        h.canvas->redo(); // nothing left
        QCOMPARE(h.stateChanges, 0);
        // Notifies even though no crop was pending: the setter does not compare with the old value
        // first.
        h.canvas->setPendingCrop(std::nullopt);
        QCOMPARE(h.stateChanges, 1);
        h.stateChanges = 0;
        h.canvas->setTool(Tool::crop); // no clearing for crop
        QCOMPARE(h.stateChanges, 1);
        h.stateChanges = 0;
        h.canvas->setTool(Tool::highlight); // clears the crop, then its own call
        QCOMPARE(h.stateChanges, 2);
        h.stateChanges = 0;
        // Text settings are not part of what the notification reports, so neither setter calls it.
        h.canvas->setTextColor(Qt::blue);
        h.canvas->setTextPointSize(30);
        QCOMPARE(h.stateChanges, 0);
    }

    void cropApplyCancelUndo() {
        CanvasHarness h;
        h.canvas->setTool(Tool::blur);
        h.drag(QPointF(100, 100), QPointF(300, 300));
        h.canvas->setTool(Tool::crop);
        h.drag(QPointF(50, 60), QPointF(850, 660));
        // From (50, 60) to (850, 660) is 800 by 600.
        QCOMPARE(h.canvas->pendingCrop(), std::optional<QRectF>(QRectF(50, 60, 800, 600)));
        // The one step is the blur drawn before.
        QCOMPARE(h.undoDepth(), 1); // the pending crop records nothing

        QTest::keyClick(h.canvas.get(), Qt::Key_Escape);
        QVERIFY(!h.canvas->pendingCrop());
        QCOMPARE(h.canvas->imageSize(), QSize(1600, 1200));

        h.drag(QPointF(50, 60), QPointF(850, 660));
        // Held so that the base after the undo can be compared with the one from before the crop.
        const ImageRef before = h.canvas->state().base;
        h.stateChanges = 0;
        QTest::keyClick(h.canvas.get(), Qt::Key_Return);
        // Applying a crop notifies twice, as undo does.
        QCOMPARE(h.stateChanges, 2);
        QCOMPARE(h.canvas->imageSize(), QSize(800, 600));
        // The blur is no longer an item once the crop is applied; only undo brings it back as one,
        // together with the old base.
        QVERIFY(h.canvas->state().items.empty());
        QVERIFY(!h.canvas->pendingCrop());
        QCOMPARE(h.canvas->tool(), Tool::crop);

        h.canvas->undo();
        QVERIFY(h.canvas->state().base == before);
        QCOMPARE(h.canvas->state().items.size(), std::size_t(1));
        QVERIFY(std::holds_alternative<BlurAnnotation>(h.canvas->state().items[0]));
        h.canvas->redo();
        QCOMPARE(h.canvas->imageSize(), QSize(800, 600));
    }

    // The crop is rounded outwards to whole pixels. It runs from 10.4 to 50.6 on each axis, which
    // becomes 10 to 51, so 41 pixels; rounding only the size of 40.2 would give 40 and cut into
    // the edge.
    void fractionalCropIsWidened() {
        CanvasHarness h;
        h.canvas->setTool(Tool::crop);
        h.canvas->setPendingCrop(QRectF(10.4, 10.4, 40.2, 40.2));
        h.canvas->applyCrop();
        QCOMPARE(h.canvas->imageSize(), QSize(41, 41));
    }

    void doubleClickInsideAppliesCrop() {
        CanvasHarness h;
        h.canvas->setTool(Tool::crop);
        h.drag(QPointF(100, 100), QPointF(500, 400));
        // Outside the pending rectangle a double click starts a (too small) drag instead.
        QTest::mouseDClick(h.canvas.get(), Qt::LeftButton, {}, h.at(QPointF(700, 700)));
        // The refused drag neither applies the pending crop nor drops it, so the next double click
        // still has it to apply.
        QCOMPARE(h.canvas->imageSize(), QSize(1600, 1200));
        QVERIFY(h.canvas->pendingCrop());
        QTest::mouseDClick(h.canvas.get(), Qt::LeftButton, {}, h.at(QPointF(300, 300)));
        QCOMPARE(h.canvas->imageSize(), QSize(400, 300));
    }

    // The order of the setup matters: the edit is undone first to leave something to redo, and the
    // crop is drawn afterwards because that undo would have dropped it.
    void redoKeepsPendingCropUndoDropsIt() {
        CanvasHarness h;
        h.drag(QPointF(10, 10), QPointF(50, 50));
        h.canvas->undo();
        h.canvas->setTool(Tool::crop);
        h.drag(QPointF(100, 100), QPointF(500, 400));
        h.canvas->redo();
        QVERIFY(h.canvas->pendingCrop());
        h.canvas->undo();
        QVERIFY(!h.canvas->pendingCrop());
    }

    void keyTable_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        // Tools travel through the table as int, with -1 free to mean that the key must ask for
        // none.
        QTest::addColumn<int>("tool"); // -1: none asked for
        QTest::addColumn<bool>("accepted");
        const int none = -1;
        QTest::newRow("t") << int(Qt::Key_T) << 0 << "t" << int(Tool::text) << true;
        QTest::newRow("Shift+T") << int(Qt::Key_T) << int(Qt::ShiftModifier) << "T"
                                 << int(Tool::text) << true;
        // Caps Lock gives a capital letter without the Shift modifier, so both "s" and "S" have to
        // match.
        QTest::newRow("Caps Lock S") << int(Qt::Key_S) << 0 << "S" << int(Tool::highlight) << true;
        QTest::newRow("h") << int(Qt::Key_H) << 0 << "h" << int(Tool::highlight) << true;
        QTest::newRow("f") << int(Qt::Key_F) << 0 << "f" << int(Tool::blur) << true;
        QTest::newRow("b") << int(Qt::Key_B) << 0 << "b" << int(Tool::blur) << true;
        QTest::newRow("r") << int(Qt::Key_R) << 0 << "r" << int(Tool::crop) << true;
        QTest::newRow("Shift+C") << int(Qt::Key_C) << int(Qt::ShiftModifier) << "C"
                                 << int(Tool::crop) << true;
        // With Ctrl held the text is a control character and not the letter. Alt and Meta leave
        // the text as "t", so there only the modifier can tell the canvas to stay out.
        QTest::newRow("Ctrl+T") << int(Qt::Key_T) << int(Qt::ControlModifier) << "\x14" << none
                                << false;
        QTest::newRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier) << "t" << none << false;
        QTest::newRow("Meta+T") << int(Qt::Key_T) << int(Qt::MetaModifier) << "t" << none << false;
        QTest::newRow("x") << int(Qt::Key_X) << 0 << "x" << none << false;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "\x7f" << none << false;
        QTest::newRow("no text") << int(Qt::Key_F5) << 0 << "" << none << false;
        // Return is consumed even with no crop to apply, while Escape in the same situation is
        // left unaccepted, and Qt then offers it to the parent widget.
        QTest::newRow("Return, nothing pending")
            << int(Qt::Key_Return) << 0 << "\r" << none << true;
        // Enter on the keypad carries KeypadModifier, which must not make it count as another key.
        QTest::newRow("Enter, nothing pending")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << none << true;
        QTest::newRow("Escape, nothing pending")
            << int(Qt::Key_Escape) << 0 << "\x1b" << none << false;
    }
    void keyTable() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, tool);
        QFETCH(bool, accepted);
        CanvasHarness h;
        h.stateChanges = 0;
        // Built by hand so that key, modifiers and text come from the row exactly, including text
        // that does not follow from the key.
        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        // A new key event starts out accepted. Cleared here, it ends up accepted only if the
        // canvas says so, and the rows that expect a refusal mean something.
        event.setAccepted(false);
        QApplication::sendEvent(h.canvas.get(), &event);
        QCOMPARE(event.isAccepted(), accepted);
        if (tool < 0)
            QVERIFY(h.shortcuts.empty());
        else
            QCOMPARE(h.shortcuts, std::vector<Tool>{static_cast<Tool>(tool)});
        // A shortcut only asks: the tool itself is the owner's to assign.
        QCOMPARE(h.canvas->tool(), Tool::highlight);
        QCOMPARE(h.stateChanges, 0);
    }

    // Unlike the letter shortcuts, Return and Enter ignore modifiers.
    void returnWithModifiersApplies() {
        CanvasHarness h;
        h.canvas->setTool(Tool::crop);
        h.drag(QPointF(100, 100), QPointF(500, 400));
        QTest::keyClick(h.canvas.get(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(h.canvas->imageSize(), QSize(400, 300));
        // These points are in the cropped image of 400 by 300, and the result is 90 by 90.
        h.drag(QPointF(10, 10), QPointF(100, 100));
        QTest::keyClick(h.canvas.get(), Qt::Key_Enter, Qt::KeypadModifier | Qt::AltModifier);
        QCOMPARE(h.canvas->imageSize(), QSize(90, 90));
    }

    void switchingToolsDropsPendingCrop() {
        CanvasHarness h;
        h.canvas->setTool(Tool::crop);
        h.drag(QPointF(100, 100), QPointF(500, 400));
        // Choosing crop again while it is the current tool is no switch, so the rectangle stays.
        h.canvas->setTool(Tool::crop);
        QVERIFY(h.canvas->pendingCrop());
        // A small drag leaves it alone.
        h.drag(QPointF(10, 10), QPointF(11, 40));
        // The drag was 1 by 30, too narrow for a new crop, and the earlier 400 by 300 comes back
        // untouched.
        QCOMPARE(h.canvas->pendingCrop(), std::optional<QRectF>(QRectF(100, 100, 400, 300)));
        h.canvas->setTool(Tool::highlight);
        QVERIFY(!h.canvas->pendingCrop());
    }

    void oddMomentsDoNotCrash() {
        CanvasHarness h;
        h.canvas->setTool(Tool::highlight);
        // Keys and tool changes during a drag.
        h.press(QPointF(100, 100));
        h.moveHeld(QPointF(200, 200));
        // The key only asks for the tool; the setTool call after it makes the real change while
        // the button is still held.
        QTest::keyClick(h.canvas.get(), Qt::Key_R);
        h.canvas->setTool(Tool::crop);
        // repaint() draws at once where update() would wait, so the half-finished drag goes
        // through the paint code in this very state.
        h.canvas->repaint();
        h.moveHeld(QPointF(300, 300));
        h.canvas->repaint();
        h.release(QPointF(300, 300));
        // The drag began with highlight and ended as a crop, so the tool in force later in the
        // drag decides what it makes, not the one at the press.
        QVERIFY(h.canvas->pendingCrop());
        // A release, or a drag, without any press.
        h.release(QPointF(10, 10));
        h.moveHeld(QPointF(20, 20));
        // A crop applied in the middle of a drag.
        h.press(QPointF(600, 600));
        h.moveHeld(QPointF(700, 700));
        // The image may shrink here under a held button, so the points that follow can lie outside
        // it.
        h.canvas->applyCrop();
        h.moveHeld(QPointF(800, 800));
        h.canvas->repaint();
        h.release(QPointF(800, 800));
        h.canvas->undo();
        h.canvas->repaint();
        // A single undo returns to the full size, so the release after the crop must not have
        // recorded a step of its own on top of it.
        QCOMPARE(h.canvas->imageSize(), QSize(1600, 1200));
    }
};

// The canvas is a widget, so this needs the main that creates a full QApplication.
QTEST_MAIN(CanvasEditingTest)
#include "CanvasEditingTest.moc"
