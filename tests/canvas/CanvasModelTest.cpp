// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The canvas's pure pieces: geometry, history, the label editor's sizing and the crop label.
#include "canvas/CanvasGeometry.h"
#include "canvas/CropOverlay.h"
#include "canvas/EditHistory.h"
#include "canvas/TextFieldGeometry.h"

#include <QTest>

namespace {

// Offsetting highlight i by i keeps the items distinct, and the item count doubles as a revision
// number: the history tests read items.size() to tell which state came back. A count of 0 gives
// the bare image.
EditState stateWith(const ImageRef& base, int highlights) {
    EditState state{base, {}};
    for (int i = 0; i < highlights; ++i)
        state.items.push_back(HighlightAnnotation{QRectF(i, i, 10, 10)});
    return state;
}

// Records `edits` edits on a fresh history, each adding one highlight; returns the state after
// the last one.
EditState makeEdits(EditHistory& history, const ImageRef& base, int edits) {
    EditState current = stateWith(base, 0);
    for (int edit = 1; edit <= edits; ++edit) {
        // The state is pushed before the edit replaces it. After n edits the history has been
        // handed the states with 0 to n - 1 highlights, and the state with n exists only as the
        // return value.
        history.push(current);
        current = stateWith(base, edit);
    }
    return current;
}

} // namespace

// Checks functions that need no window, so each expected value can be worked out by hand. Canvas
// geometry has its origin at the bottom left with y going up, while widget positions have y going
// down. The history tests play the part of the canvas: they hold the current state themselves and
// hand it to undo and redo, which return the state to show next.
class CanvasModelTest : public QObject {
    Q_OBJECT

private slots:
    void geometry_data() {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("pixelsPerPoint");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRectF>("rect");
        // A margin of 20 on each side leaves 800 by 600 points, and 800 / 1600 = 600 / 1200 = 0.5.
        QTest::newRow("fits at half")
            << QSizeF(840, 640) << QSize(1600, 1200) << 1.0 << 0.5 << QRectF(20, 20, 800, 600);
        // The view would allow 760 / 200 = 3.8, but the scale stops at 1 / pixelsPerPoint = 0.5.
        // The 100 by 50 result is centred: (800 - 100) / 2 = 350.
        QTest::newRow("capped at natural size")
            << QSizeF(800, 600) << QSize(200, 100) << 2.0 << 0.5 << QRectF(350, 275, 100, 50);
        // The height decides, 561 / 1200 = 0.4675 being less than 761 / 1600. The image is then
        // 748 wide and would start at 26.5, so its edges move outward to 26 and 775, which makes
        // 749.
        QTest::newRow("integral rectangle")
            << QSizeF(801, 601) << QSize(1600, 1200) << 1.0 << 0.4675 << QRectF(26, 20, 749, 561);
        // 30 - 40 is negative, so the available side is raised to 10 points and the scale is 10 /
        // 100.
        QTest::newRow("tiny view keeps 10 points")
            << QSizeF(30, 30) << QSize(100, 100) << 1.0 << 0.1 << QRectF(10, 10, 10, 10);
        // The same minimum gives 10 by 5 points centred on 0. Vertically, -2.5 to 2.5 rounds
        // outward to -3 and 3.
        QTest::newRow("zero view")
            << QSizeF(0, 0) << QSize(100, 50) << 1.0 << 0.1 << QRectF(-5, -3, 10, 6);
    }
    void geometry() {
        QFETCH(QSizeF, view);
        QFETCH(QSize, image);
        QFETCH(double, pixelsPerPoint);
        QFETCH(double, scale);
        QFETCH(QRectF, rect);
        const double s = CanvasGeometry::viewScale(view, image, pixelsPerPoint);
        QVERIFY(qFuzzyCompare(s, scale));
        QCOMPARE(CanvasGeometry::imageRect(view, image, s), rect);
    }

    void toImageClampsToTheImage() {
        const QSize image(1600, 1200);
        const QRectF rect(20, 20, 800, 600);
        using CanvasGeometry::toImage;
        QCOMPARE(toImage(QPointF(5, 2), rect, 0.5, image, true), QPointF(0, 0));
        // Unclamped this would be (900 - 20) / 0.5 = 1760 and (700 - 20) / 0.5 = 1360. The upper
        // limit is the image size itself, not the size minus one, so a drag can reach the far
        // edge.
        QCOMPARE(toImage(QPointF(900, 700), rect, 0.5, image, true), QPointF(1600, 1200));
        // With the last argument false the point may leave the image: (5 - 20) / 0.5 = -30 and (2
        // - 20) / 0.5 = -36.
        QCOMPARE(toImage(QPointF(5, 2), rect, 0.5, image, false), QPointF(-30, -36));
        QCOMPARE(toImage(QPointF(420, 20), rect, 0.5, image, true), QPointF(800, 0));
    }

    void widgetConversionFlipsOnce() {
        QCOMPARE(CanvasGeometry::fromWidget(QPointF(10, 90), 100), QPointF(10, 10));
        // Flipping a rectangle turns its upper edge into its origin: 100 - (10 + 40) = 50.
        // Flipping y alone would give 90.
        QCOMPARE(CanvasGeometry::rectToWidget(QRectF(20, 10, 30, 40), 100), QRectF(20, 50, 30, 40));
        const QTransform t = CanvasGeometry::imageToWidget(QRectF(20, 20, 800, 600), 0.5, 640);
        // The image origin is at the bottom left, so it lands at 640 - 20 = 620; the opposite
        // corner lands at 640 - (20 + 600) = 20.
        QCOMPARE(t.map(QPointF(0, 0)), QPointF(20, 620));
        QCOMPARE(t.map(QPointF(1600, 1200)), QPointF(820, 20));
    }

    void spannedIgnoresDirection() {
        const QRectF forward = CanvasGeometry::spanned(QPointF(10, 20), QPointF(40, 70));
        QCOMPARE(forward, QRectF(10, 20, 30, 50));
        QCOMPARE(CanvasGeometry::spanned(QPointF(40, 70), QPointF(10, 20)), forward);
        QCOMPARE(CanvasGeometry::spanned(QPointF(40, 20), QPointF(10, 70)), forward);
    }

    void historyKeepsTheLastHundred() {
        const ImageRef base = makeImageRef(QImage(4, 4, QImage::Format_RGB32));
        EditHistory history;
        // 101 pushes hand over the states with 0 to 100 highlights. The limit of 100 drops the
        // oldest, the one with none.
        EditState current = makeEdits(history, base, 101);
        QCOMPARE(history.undoCount(), std::size_t(100));
        for (int i = 0; i < 100; ++i) {
            std::optional<EditState> previous = history.undo(current);
            QVERIFY(previous);
            current = *previous;
        }
        // Back to the state after the first edit, not to the opened image.
        QCOMPARE(current.items.size(), std::size_t(1));
        // With nothing left, undo returns an empty optional, and the redo count below shows that
        // this call did not store the state it was given.
        QVERIFY(!history.undo(current));
        QCOMPARE(history.redoCount(), std::size_t(100));
        QVERIFY(current.base == base);
    }

    void pushForgetsRedo() {
        const ImageRef base = makeImageRef(QImage(4, 4, QImage::Format_RGB32));
        EditHistory history;
        history.push(stateWith(base, 0));
        const std::optional<EditState> previous = history.undo(stateWith(base, 1));
        QVERIFY(previous && history.canRedo());
        // The undo left the one-highlight state waiting for redo. A new edit starts another
        // branch, so that state must go, while the pushed one becomes undoable.
        history.push(*previous);
        QVERIFY(!history.canRedo());
        QVERIFY(history.canUndo());
    }

    void undoRedoRoundTrip() {
        const ImageRef base = makeImageRef(QImage(4, 4, QImage::Format_RGB32));
        EditHistory history;
        EditState current = makeEdits(history, base, 3);
        // Three pushes leave three entries, so both undos have a value to dereference: 3
        // highlights become 2, then 1.
        current = *history.undo(current);
        current = *history.undo(current);
        QCOMPARE(current.items.size(), std::size_t(1));
        current = *history.redo(current);
        current = *history.redo(current);
        QCOMPARE(current.items.size(), std::size_t(3));
        QVERIFY(history.canUndo());
        QVERIFY(!history.canRedo());
        QVERIFY(!history.redo(current));
    }

    void redoDoesNotTrimUndo() {
        const ImageRef base = makeImageRef(QImage(4, 4, QImage::Format_RGB32));
        EditHistory history;
        EditState current = makeEdits(history, base, 100);
        current = *history.undo(current);
        current = *history.redo(current);
        // The undo took the count from 100 to 99 and the redo puts one back. Reaching the limit
        // exactly must not cost the oldest entry.
        QCOMPARE(history.undoCount(), std::size_t(100));
        QCOMPARE(current.items.size(), std::size_t(100));
    }

    void fieldFrame_data() {
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<QRectF>("frame");
        // The width is the larger of 60 and the text plus 24, here 44 against 60. The height is
        // the text rounded up plus 2, 16 + 2 = 18, and the frame starts 2 to the left of the
        // anchor.
        QTest::newRow("narrow text gets 60") << QSizeF(20, 15.2) << QRectF(8, 20, 60, 18);
        QTest::newRow("wide text gets 24 more") << QSizeF(100.5, 16) << QRectF(8, 20, 124.5, 18);
        // 36 + 24 meets the minimum of 60 exactly, and 17.01 rounds up to 18 before the 2 is
        // added.
        QTest::newRow("height ceiling") << QSizeF(36, 17.01) << QRectF(8, 20, 60, 20);
    }
    void fieldFrame() {
        QFETCH(QSizeF, content);
        QFETCH(QRectF, frame);
        QCOMPARE(TextFieldGeometry::frame(QPointF(10, 20), content), frame);
    }

    void trimmingKeepsLineBreaks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("spaces") << QStringLiteral("  mot  ") << QStringLiteral("mot");
        QTest::newRow("tabs and no-break spaces")
            << QStringLiteral("\t\u00A0mot\u2003\t") << QStringLiteral("mot");
        QTest::newRow("blank") << QStringLiteral(" \t ") << QString();
        // A line break ends the trimming at either end, so the space before the last one stays
        // too.
        QTest::newRow("line breaks stay")
            << QStringLiteral("\nmot \n") << QStringLiteral("\nmot \n");
        QTest::newRow("inner spaces stay")
            << QStringLiteral(" deux mots ") << QStringLiteral("deux mots");
    }
    void trimmingKeepsLineBreaks() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(TextFieldGeometry::trimmed(typed), kept);
    }

    void cropLabelText() {
        // Halves round up, 639.5 to 640 and 480.5 to 481.
        const QSizeF size(639.5, 480.5);
        QCOMPARE(CropOverlay::sizeLabel(size, false), QStringLiteral("640 \u00D7 481 px"));
        QCOMPARE(CropOverlay::sizeLabel(size, true),
                 QStringLiteral("640 \u00D7 481 px   \u21A9\uFE0E pour valider"));
        QCOMPARE(CropOverlay::sizeLabel(QSizeF(12345.4, 3), false),
                 QStringLiteral("12345 \u00D7 3 px"));
    }

    void cropLabelPlacement() {
        const QSizeF label(120, 14);
        // Room above: the label sits 4 points above the rectangle.
        QCOMPARE(CropOverlay::labelPosition(QRectF(30, 100, 200, 300), label, 600),
                 QPointF(30, 404));
        // 400 + 4 + 14 + 4 = 422 > 420: inside, below the top edge.
        QCOMPARE(CropOverlay::labelPosition(QRectF(30, 100, 200, 300), label, 421),
                 QPointF(30, 378));
        // 422 is exactly enough room, so the label stays above. At 421 it is one short and moves
        // inside, to 400 - 4 - 14 - 4 = 378.
        QCOMPARE(CropOverlay::labelPosition(QRectF(30, 100, 200, 300), label, 422),
                 QPointF(30, 404));
    }
};

// Runs with a QCoreApplication only, so tests added here must not need fonts, widgets or a screen.
QTEST_GUILESS_MAIN(CanvasModelTest)
#include "CanvasModelTest.moc"
