// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Where new editor windows go: centred first, then in a cascade from the newest one still open,
// within the screen's available area.
#include "app/EditorPlacement.h"

#include <QTest>

#include <optional>
#include <vector>

namespace {

// A 1600 x 1000 screen with a 24 px panel on top.
const QRect available(0, 24, 1600, 976);
const QSize frame(700, 500);
const QPoint centre(450, 262); // the frame centred on the available area

// The frames of editors opened one after another, each placed from the one before.
std::vector<QRect> cascade(int count, QSize size, QRect area, int step) {
    std::vector<QRect> frames;
    for (int i = 0; i < count; ++i) {
        const std::optional<QRect> newest =
            frames.empty() ? std::nullopt : std::optional(frames.back());
        frames.emplace_back(EditorPlacement::position(size, area, newest, step), size);
    }
    return frames;
}

} // namespace

class EditorPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void oneTwoThree_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("step");
        QTest::addColumn<QPoint>("newest");
        QTest::newRow("one: centred") << 1 << 28 << centre;
        QTest::newRow("two: a step right and down") << 2 << 28 << centre + QPoint(28, 28);
        QTest::newRow("three: two steps") << 3 << 28 << centre + QPoint(56, 56);
        QTest::newRow("a taller title bar: its height") << 3 << 40 << centre + QPoint(80, 80);
    }
    void oneTwoThree() {
        QFETCH(int, count);
        QFETCH(int, step);
        QFETCH(QPoint, newest);
        const std::vector<QRect> frames = cascade(count, frame, available, step);
        QCOMPARE(frames.back().topLeft(), newest);
    }

    // Closing the newest and opening another puts it where the closed one was.
    void closingTheNewestFreesItsPlace() {
        std::vector<QRect> frames = cascade(3, frame, available, 28);
        const QRect closed = frames.back();
        frames.pop_back();
        QCOMPARE(EditorPlacement::position(frame, available, frames.back()), closed.topLeft());
        // With none left open, the next one is centred again.
        QCOMPARE(EditorPlacement::position(frame, available, std::nullopt), centre);
    }

    // Steps go on while the frame fits; the one that would leave the area starts again at its
    // top-left corner, and the cascade goes on from there.
    void wrapsAtTheEdge() {
        const std::vector<QRect> frames = cascade(40, frame, available, 28);
        for (const QRect& placed : frames)
            QVERIFY2(available.contains(placed),
                     qPrintable(QStringLiteral("%1,%2").arg(placed.x()).arg(placed.y())));
        // From the centre, (976 - 500) / 2 = 238 px are left below: 8 steps of 28 fit.
        QCOMPARE(frames[8].topLeft(), centre + QPoint(8 * 28, 8 * 28));
        QCOMPARE(frames[9].topLeft(), available.topLeft());
        QCOMPARE(frames[10].topLeft(), available.topLeft() + QPoint(28, 28));
    }

    void centredWhenNoStepFits_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("newest");
        QTest::newRow("larger than the area")
            << QSize(1700, 900) << QRect(QPoint(-50, 62), QSize(1700, 900));
        QTest::newRow("the newest on another screen") << frame << QRect(QPoint(1700, 100), frame);
    }
    void centredWhenNoStepFits() {
        QFETCH(QSize, size);
        QFETCH(QRect, newest);
        QRect centred(QPoint(0, 0), size);
        centred.moveCenter(available.center());
        QCOMPARE(EditorPlacement::position(size, available, newest), centred.topLeft());
    }

    // A screen that does not start at the origin, as the second of two.
    void secondScreen() {
        const QRect right(1600, 0, 1280, 1024);
        const std::vector<QRect> frames = cascade(2, frame, right, 28);
        QCOMPARE(frames[0].center(), right.center());
        QCOMPARE(frames[1].topLeft(), frames[0].topLeft() + QPoint(28, 28));
    }
};

QTEST_GUILESS_MAIN(EditorPlacementTest)
#include "EditorPlacementTest.moc"
