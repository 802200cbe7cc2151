// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The canvas's pointer gestures without a widget: what a press, its moves and its release mean.
#include "canvas/PointerGesture.h"

#include <QList>
#include <QTest>

using Kind = PointerGesture::Release::Kind;
// Lets the enum pass through QVariant as a column of test data. The macro has to stand outside the
// class.
Q_DECLARE_METATYPE(PointerGesture::Release::Kind)

class PointerGestureTest : public QObject {
    Q_OBJECT

private slots:
    // A rectangle is judged by its final size: 3 by 3 is kept, while 2.5 wide or 2 high is a slip,
    // however long the other side.
    void release_data() {
        // A press at `start` starts a rectangle, or grabs label 2 when `grab` is set; `moves` are
        // the moves seen before the button is released at `end`.
        QTest::addColumn<bool>("grab");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QRectF>("rect");
        const QList<QPointF> none;
        QTest::newRow("rectangle dragged")
            << false << QPointF(10, 10) << QList<QPointF>{{30, 20}, {50, 40}} << QPointF(50, 40)
            << Kind::rectangle << QRectF(10, 10, 40, 30);
        QTest::newRow("rectangle released with no move seen")
            << false << QPointF(10, 10) << none << QPointF(60, 70) << Kind::rectangle
            << QRectF(10, 10, 50, 60);
        // The move to (90, 90) leaves no trace: the sides are 30 - 10 = 20 and 20 - 10 = 10.
        QTest::newRow("rectangle ends at the release, not the last move")
            << false << QPointF(10, 10) << QList<QPointF>{{90, 90}} << QPointF(30, 20)
            << Kind::rectangle << QRectF(10, 10, 20, 10);
        // The release is left of and above the start, so it becomes the top left corner and the
        // sides stay positive: 50 - 10 = 40 and 50 - 20 = 30.
        QTest::newRow("rectangle dragged up and left")
            << false << QPointF(50, 50) << QList<QPointF>{{20, 30}} << QPointF(10, 20)
            << Kind::rectangle << QRectF(10, 20, 40, 30);
        QTest::newRow("smallest rectangle kept")
            << false << QPointF(10, 10) << none << QPointF(13, 13) << Kind::rectangle
            << QRectF(10, 10, 3, 3);
        // The drag had reached 30 by 30 before it came back to 2.5 wide, and only the release
        // counts. A slip still reports its rectangle.
        QTest::newRow("too narrow is a slip")
            << false << QPointF(10, 10) << QList<QPointF>{{40, 40}} << QPointF(12.5, 40)
            << Kind::slip << QRectF(10, 10, 2.5, 30);
        QTest::newRow("too low is a slip") << false << QPointF(10, 10) << none << QPointF(40, 12)
                                           << Kind::slip << QRectF(10, 10, 30, 2);
        QTest::newRow("click is a slip") << false << QPointF(10, 10) << none << QPointF(10, 10)
                                         << Kind::slip << QRectF(10, 10, 0, 0);
        // Released 70 pixels away in both directions, yet a click, because no move was noted.
        // Distance plays no part for a label.
        QTest::newRow("label clicked")
            << true << QPointF(10, 10) << none << QPointF(80, 80) << Kind::labelClicked << QRectF();
        QTest::newRow("label moved") << true << QPointF(10, 10) << QList<QPointF>{{20, 20}}
                                     << QPointF(20, 20) << Kind::labelMoved << QRectF();
    }
    // Replays each row as the canvas would, from press through moves to release, then checks that
    // the gesture is spent.
    void release() {
        QFETCH(bool, grab);
        QFETCH(QPointF, start);
        QFETCH(QList<QPointF>, moves);
        QFETCH(QPointF, end);
        QFETCH(Kind, kind);
        QFETCH(QRectF, rect);
        // A grab takes no start point, only the label's index and the pointer's offset from its
        // origin. That offset has no bearing on the release.
        PointerGesture gesture =
            grab ? PointerGesture::grab(2, QPointF(1, 1)) : PointerGesture::rectangleFrom(start);
        for (const QPointF& point : moves) {
            // A grab needs only to know that it moved, a rectangle needs the point itself.
            if (grab)
                gesture.noteMove();
            else
                gesture.extendTo(point);
        }
        const PointerGesture::Release ended = gesture.release(end);
        QCOMPARE(ended.kind, kind);
        // Only the field that belongs to the gesture is compared, so the empty rectangle in the
        // label rows is a filler.
        if (grab)
            QCOMPARE(ended.label, std::size_t(2));
        else
            QCOMPARE(ended.rect, rect);
        // A release ends the gesture.
        QVERIFY(!gesture.rectangle());
        QVERIFY(!gesture.grabbedLabel());
        // A second release finds nothing left, so one press cannot take effect twice.
        QCOMPARE(gesture.release(end).kind, Kind::nothing);
    }

    // A gesture built by default is idle. Moves and releases without a press are ignored, and the
    // false from noteMove() means that no undo step is due.
    void noGestureReleasesNothing() {
        PointerGesture gesture;
        gesture.extendTo(QPointF(50, 50));
        QVERIFY(!gesture.noteMove());
        QCOMPARE(gesture.release(QPointF(50, 50)).kind, Kind::nothing);
    }

    void rectangleFollowsTheFreeCorner() {
        PointerGesture gesture = PointerGesture::rectangleFrom(QPointF(40, 40));
        // The rectangle exists from the press on, with no size yet, rather than being absent until
        // the first move.
        QCOMPARE(gesture.rectangle(), QRectF(40, 40, 0, 0));
        gesture.extendTo(QPointF(10, 60));
        // The pressed corner (40, 40) stays fixed and is now the right and top one: x runs from 10
        // to 40, y from 40 to 60.
        QCOMPARE(gesture.rectangle(), QRectF(10, 40, 30, 20));
        QVERIFY(!gesture.grabbedLabel());
        // Noting a move is for grabs alone, so drawing a rectangle never asks for the undo step of
        // a label move.
        QVERIFY(!gesture.noteMove());
        QVERIFY(!gesture.hasMoved());
    }

    void grabbedLabelKeepsItsOffset() {
        PointerGesture gesture = PointerGesture::grab(3, QPointF(5, -2));
        QCOMPARE(gesture.grabbedLabel(), std::optional<std::size_t>(3));
        // The offset is subtracted from the pointer: 100 - 5 = 95 and 50 + 2 = 52. The label thus
        // keeps its place under the pointer.
        QCOMPARE(gesture.labelOriginAt(QPointF(100, 50)), QPointF(95, 52));
        // Dragging a label never makes it a rectangle.
        gesture.extendTo(QPointF(100, 50));
        QVERIFY(!gesture.rectangle());
        // Only the first move starts an undo step.
        QVERIFY(!gesture.hasMoved());
        QVERIFY(gesture.noteMove());
        QVERIFY(gesture.hasMoved());
        QVERIFY(!gesture.noteMove());
        // The offset is still the one from the press, whatever moves came since: 0 - 5 and 0 + 2.
        QCOMPARE(gesture.labelOriginAt(QPointF(0, 0)), QPointF(-5, 2));
    }
};

// Gestures are plain values, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(PointerGestureTest)
#include "PointerGestureTest.moc"
