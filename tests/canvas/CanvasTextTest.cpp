// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Labels: typing, committing, cancelling, grabbing, moving and reopening them.
#include "CanvasTestSupport.h"
#include "render/Renderer.h"

#include <cmath>

namespace {

// Types `text` into a new field opened at `at` and commits it with Return.
void typeLabel(CanvasHarness& h, QPointF at, const QString& text) {
    h.click(at);
    QLineEdit* field = h.field();
    // A failed check leaves this helper before any key event could reach a null field.
    QVERIFY(field);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Asks the renderer for the rectangle, so presses aimed at a label follow the real font metrics
// instead of fixed numbers.
QRectF boundsOf(const TextAnnotation& label) {
    return Renderer::textBounds(label.string, label.origin, label.color, label.size);
}

} // namespace

// Positions passed to the harness are image pixels with y growing upwards, and a label's origin is
// its bottom left corner. The tests drive the canvas with real mouse and key events, then read the
// outcome from its state, where labels are found by their index in the item list.
class CanvasTextTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so each starts with an empty history. A test that
    // counts state changes still zeroes the counter itself, after its own setup.
    void init() {
        h = std::make_unique<CanvasHarness>();
        h->canvas->setTool(Tool::text);
    }
    // Runs even when a check has failed, so an open field never outlives its test.
    void cleanup() { h.reset(); }

    // Opening the field records nothing. The one undo step comes from the commit, which also
    // closes the field and hands the focus back to the canvas.
    void commitTrimsAndRecordsOneSnapshot() {
        h->click(QPointF(400, 600));
        QLineEdit* field = h->field();
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), QStringLiteral("Votre texte"));
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("  mot  "));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!h->field());
        QVERIFY(h->canvas->hasFocus());
        const TextAnnotation* label = labelAt(*h->canvas, 0);
        QVERIFY(label);
        QCOMPARE(label->string, QStringLiteral("mot"));
        QCOMPARE(label->size, 22.0);
        QCOMPARE(label->color, QColor(255, 59, 48));
        // The pressed point lies halfway up the line.
        const double line =
            Renderer::textBounds(QStringLiteral("Ag"), QPointF(), label->color, 22).height();
        QCOMPARE(label->origin, QPointF(400, 600 - line / 2));
        QCOMPARE(h->undoDepth(), 1);
    }

    // Trimming turns the second row into the first, so both must end the same way.
    void blankCommitsAddNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
    }
    void blankCommitsAddNothing() {
        QFETCH(QString, typed);
        typeLabel(*h, QPointF(400, 600), typed);
        QVERIFY(!h->field());
        QVERIFY(h->canvas->state().items.empty());
        // A snapshot recorded here would give the user an undo step with no visible effect.
        QVERIFY(!h->canvas->canUndo());
    }

    // The image starts at x = 0, so this press falls to its left.
    void pressInTheMarginDoesNothing() {
        h->click(QPointF(-20, 600));
        QVERIFY(!h->field());
    }

    // The point size is multiplied by the density of the image, here 2: 30 points become 60
    // pixels. The default harness gives 22 for 22.
    void labelIsSizedInImagePixels() {
        CanvasHarness dense(QSize(1600, 1200), QSize(840, 640), 2);
        dense.canvas->setTool(Tool::text);
        dense.canvas->setTextPointSize(30);
        typeLabel(dense, QPointF(400, 600), QStringLiteral("A"));
        QCOMPARE(labelAt(*dense.canvas, 0)->size, 60.0);
    }

    // The label starts at x = 400, so the rows press at 397, 396 and 395. The margin of 4 pixels
    // includes its own edge.
    void grabMargin_data() {
        QTest::addColumn<int>("outside");
        QTest::addColumn<bool>("grabbed");
        QTest::newRow("3 px outside") << 3 << true;
        QTest::newRow("4 px outside, on the margin's edge") << 4 << true;
        QTest::newRow("5 px outside") << 5 << false;
    }
    void grabMargin() {
        QFETCH(int, outside);
        QFETCH(bool, grabbed);
        // One image pixel per point, so that every image pixel is reachable.
        CanvasHarness one(QSize(800, 600), QSize(840, 640));
        QCOMPARE(one.canvas->viewScale(), 1.0);
        one.canvas->setTool(Tool::text);
        // Setting the state directly puts the label at an exact origin, which typing could not do
        // because the line height would enter into it.
        one.canvas->setState(
            {one.canvas->state().base,
             {TextAnnotation{QStringLiteral("Étiquette"), QPointF(400, 300), Qt::red, 40}}});
        // Halfway up the label, only the horizontal distance decides whether the press grabs it.
        const double y = std::round(boundsOf(*labelAt(*one.canvas, 0)).center().y());
        const QPointF pressed(400 - outside, y);
        one.press(pressed);
        one.moveHeld(pressed + QPointF(100, 50));
        one.release(pressed + QPointF(100, 50));
        if (grabbed) {
            // The label moves by the drag's offset, 400 + 100 and 300 + 50, and does not jump to
            // the pointer, although the press was outside it.
            QCOMPARE(labelAt(*one.canvas, 0)->origin, QPointF(500, 350));
            QVERIFY(!one.field());
        } else {
            QCOMPARE(labelAt(*one.canvas, 0)->origin, QPointF(400, 300));
            QVERIFY(one.field()); // a new field instead
        }
    }

    // The whole drag is one undo step, however many moves it takes.
    void moveRecordsOneSnapshot() {
        typeLabel(*h, QPointF(400, 600), QStringLiteral("Deplace"));
        const QPointF origin = labelAt(*h->canvas, 0)->origin;
        const QPointF grab = boundsOf(*labelAt(*h->canvas, 0)).center();
        // Rounds to even image pixels, so that the press falls on a whole widget point at two
        // image pixels per point: 431 becomes 432. A fraction lost there would show up in the
        // final origin.
        const QPointF press(2 * std::round(grab.x() / 2), 2 * std::round(grab.y() / 2));
        h->stateChanges = 0;
        h->press(press);
        for (int step = 1; step <= 5; ++step) {
            h->moveHeld(press + QPointF(20 * step, -10 * step));
            // Painting between moves checks that the label can be drawn while it is held.
            h->canvas->repaint();
        }
        h->release(press + QPointF(100, -50));
        // One change for each move. The release is at the place of the fifth move and adds none.
        QCOMPARE(h->stateChanges, 5);
        QCOMPARE(labelAt(*h->canvas, 0)->origin, origin + QPointF(100, -50));
        // The commit of the label is the first step, the drag the second.
        QCOMPARE(h->undoDepth(), 2);
        h->canvas->undo();
        QCOMPARE(labelAt(*h->canvas, 0)->origin, origin);
    }

    // Both labels cover the pressed point. The later one is painted on top, so it must be the one
    // grabbed: its x goes from 420 to 520 and the first label stays.
    void laterLabelWinsInOverlap() {
        const ImageRef base = h->canvas->state().base;
        h->canvas->setState(
            {base,
             {TextAnnotation{QStringLiteral("Dessous"), QPointF(400, 400), Qt::red, 40},
              TextAnnotation{QStringLiteral("Dessus"), QPointF(420, 410), Qt::blue, 40}}});
        h->press(QPointF(440, 420));
        h->moveHeld(QPointF(540, 420));
        h->release(QPointF(540, 420));
        QCOMPARE(labelAt(*h->canvas, 0)->origin, QPointF(400, 400));
        QCOMPARE(labelAt(*h->canvas, 1)->origin, QPointF(520, 410));
    }

    // Reopening takes the label out of the list and committing appends it again, so it ends above
    // the highlight that used to cover it. These are two undo steps.
    void clickReopensAndRecommitMovesToTop() {
        const ImageRef base = h->canvas->state().base;
        h->canvas->setState(
            {base,
             {TextAnnotation{QStringLiteral("Premier"), QPointF(200, 200), Qt::green, 50},
              HighlightAnnotation{QRectF(0, 0, 50, 50)}}});
        h->click(QPointF(210, 210));
        QLineEdit* field = h->field();
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("Premier"));
        // The cursor stands after the seventh and last letter with nothing selected, so typing
        // extends the text instead of replacing it.
        QCOMPARE(field->cursorPosition(), 7);
        QVERIFY(!field->hasSelectedText());
        // Only the highlight is left. The label must not be painted beneath its own field.
        QCOMPARE(h->canvas->state().items.size(), std::size_t(1));
        QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::green));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(h->canvas->state().items.size(), std::size_t(2));
        const TextAnnotation* reopened = labelAt(*h->canvas, 1);
        QVERIFY(reopened);
        // Place, size and colour come from the reopened label, not from the text tool's current
        // settings.
        QCOMPARE(reopened->origin, QPointF(200, 200));
        QCOMPARE(reopened->size, 50.0);
        QCOMPARE(reopened->color, QColor(Qt::green));
        // Undoes the commit alone, which leaves the label out of the list as it was during
        // editing.
        h->canvas->undo();
        QCOMPARE(h->canvas->state().items.size(), std::size_t(1));
        h->canvas->undo();
        QVERIFY(labelAt(*h->canvas, 0)); // back in its former place, first
    }

    // The label already left the list when it was reopened, so dropping the field deletes it.
    // Escape adds no step of its own: a single undo brings the label back.
    void escapeOnReopenedLabelDeletesIt() {
        h->canvas->setState(
            {h->canvas->state().base,
             {TextAnnotation{QStringLiteral("Effacé"), QPointF(200, 200), Qt::red, 50}}});
        h->click(QPointF(210, 210));
        QVERIFY(h->field());
        QTest::keyClick(h->field(), Qt::Key_Escape);
        QVERIFY(!h->field());
        QVERIFY(h->canvas->state().items.empty());
        h->canvas->undo();
        QCOMPARE(labelAt(*h->canvas, 0)->string, QStringLiteral("Effacé"));
    }

    // The settings reach the field at once and the label when it is committed. Changing them
    // records nothing, hence the single undo step at the end.
    void colourAndSizeChangesApplyToOpenField() {
        h->click(QPointF(400, 600));
        QLineEdit* field = h->field();
        QTest::keyClicks(field, QStringLiteral("Texte"));
        const int heightBefore = field->height();
        h->canvas->setTextColor(Qt::blue);
        h->canvas->setTextPointSize(44);
        QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::blue));
        QVERIFY(field->height() > heightBefore);
        QTest::keyClick(field, Qt::Key_Return);
        const TextAnnotation* label = labelAt(*h->canvas, 0);
        QCOMPARE(label->color, QColor(Qt::blue));
        QCOMPARE(label->size, 44.0);
        QCOMPARE(h->undoDepth(), 1);
    }

    // The width is the text's advance plus 24 points, rounded up. While the field is empty the
    // placeholder stands in for the text, with a floor of 60 points: an advance of 90.3 gives 115.
    void fieldGrowsWithItsText() {
        h->click(QPointF(400, 600));
        QLineEdit* field = h->field();
        // Measured with the field's own font, so the expected widths hold whichever font is
        // installed.
        const QFontMetricsF metrics(field->font());
        const double placeholderWidth = metrics.horizontalAdvance(QStringLiteral("Votre texte"));
        QCOMPARE(field->width(),
                 static_cast<int>(std::ceil(std::max(60.0, placeholderWidth + 24))));
        const QString longText = QStringLiteral("Un texte nettement plus long que l'indication");
        QTest::keyClicks(field, longText);
        QCOMPARE(field->width(),
                 static_cast<int>(std::ceil(metrics.horizontalAdvance(longText) + 24)));
        // Bottom edge on the label's bottom, starting 2 points to its left.
        const QPoint labelOrigin = h->at(QPointF(
            400,
            600 - Renderer::textBounds(QStringLiteral("Ag"), QPointF(), Qt::red, 22).height() / 2));
        QCOMPARE(field->x(), labelOrigin.x() - 2);
        // QRect::bottom() is one less than the real edge, hence the + 1. The tolerance of one
        // point absorbs rounding to whole widget points.
        QVERIFY(std::abs(field->geometry().bottom() + 1 - labelOrigin.y()) <= 1);
    }

    // A resize only repositions the field. Its font keeps the old scale until something else
    // updates it.
    void resizingMovesTheFieldButKeepsItsFont() {
        h->click(QPointF(400, 600));
        QLineEdit* field = h->field();
        const int pixelSize = field->font().pixelSize();
        const QPoint before = field->pos();
        h->canvas->resize(1640, 1240); // scale 1: the label's place moves and grows
        QCOMPARE(h->canvas->viewScale(), 1.0);
        QCOMPARE(field->x(), h->at(QPointF(400, 0)).x() - 2);
        // Without this the test would also pass if neither the mapping nor the field had reacted
        // to the resize.
        QVERIFY(field->pos() != before);
        QCOMPARE(field->font().pixelSize(), pixelSize);
        h->canvas->setTextColor(Qt::black); // the next font update follows the scale
        QVERIFY(field->font().pixelSize() > pixelSize);
    }

    void toolChangeAndPressCommit() {
        typeLabel(*h, QPointF(400, 600), QStringLiteral("Un"));
        h->click(QPointF(400, 300));
        QTest::keyClicks(h->field(), QStringLiteral("Deux"));
        // Zeroed once the field is open, so that only the effects of the tool change are counted.
        h->stateChanges = 0;
        h->canvas->setTool(Tool::highlight);
        // Clearing the crop, the commit, the tool change itself.
        QCOMPARE(h->stateChanges, 3);
        QCOMPARE(h->canvas->state().items.size(), std::size_t(2));
        QVERIFY(!h->field());

        h->canvas->setTool(Tool::text);
        // Well away from both labels, since a press on one of them would grab it.
        h->click(QPointF(800, 300));
        QTest::keyClicks(h->field(), QStringLiteral("Trois"));
        // A press elsewhere on the image ends this field and opens the next one.
        h->click(QPointF(800, 900));
        QCOMPARE(h->canvas->state().items.size(), std::size_t(3));
        QVERIFY(h->field());
    }

    // Undo with an open field first commits the text, so that it enters the history and redo can
    // bring it back.
    void undoCommitsThenUndoesIt() {
        h->click(QPointF(400, 600));
        QTest::keyClicks(h->field(), QStringLiteral("Pas encore"));
        h->stateChanges = 0;
        h->canvas->undo();
        QCOMPARE(h->stateChanges, 3);
        QVERIFY(h->canvas->state().items.empty());
        h->canvas->redo();
        QCOMPARE(labelAt(*h->canvas, 0)->string, QStringLiteral("Pas encore"));

        h->click(QPointF(400, 300));
        QTest::keyClicks(h->field(), QStringLiteral("  "));
        h->canvas->undo(); // the blank field closes, the label above is undone
        QVERIFY(!h->field());
        QVERIFY(h->canvas->state().items.empty());
    }

    // The list may shrink under a held label. The moves, repaints and release that follow must
    // cope with a label that is gone.
    void undoDuringAGrabDoesNotCrash() {
        typeLabel(*h, QPointF(400, 600), QStringLiteral("Saisi"));
        const QPointF grab = boundsOf(*labelAt(*h->canvas, 0)).center();
        h->press(grab);
        h->canvas->undo(); // removes the grabbed label
        // The list is empty by now, so using the grabbed label's index unchecked would read past
        // its end.
        h->moveHeld(grab + QPointF(40, 40));
        h->canvas->repaint();
        h->release(grab + QPointF(40, 40));
        QVERIFY(h->canvas->state().items.empty());
        // The release must not count as a click on empty image either, which would open a field.
        QVERIFY(!h->field());
        // And a grab whose label vanished after the move began.
        typeLabel(*h, QPointF(400, 600), QStringLiteral("Encore"));
        h->press(boundsOf(*labelAt(*h->canvas, 0)).center());
        h->moveHeld(QPointF(100, 100));
        // The first undo takes back the move, the second the label itself.
        h->canvas->undo();
        h->canvas->undo();
        h->moveHeld(QPointF(120, 120));
        h->canvas->repaint();
        h->release(QPointF(120, 120));
        QVERIFY(h->canvas->state().items.empty());
    }

private:
    std::unique_ptr<CanvasHarness> h;
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(CanvasTextTest)
#include "CanvasTextTest.moc"
