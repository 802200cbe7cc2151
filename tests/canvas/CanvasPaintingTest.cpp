// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// What the canvas paints, its caches, its cursor, and views too small for their margins.
#include "CanvasTestSupport.h"
#include "canvas/CropOverlay.h"
#include "canvas/FixedDigits.h"
#include "render/Renderer.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>

#include <cmath>

namespace {

// Callers pass widget positions as pixel positions, which match only at a device pixel ratio of 1.
QColor pixel(const QImage& image, QPoint at) {
    return image.pixelColor(at);
}

// The largest difference in a single channel, not a sum, with alpha ignored: (200, 184, 24)
// against (198, 185, 24) gives 2.
int channelDistance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Must equal the harness's default fill, since tests compare untouched image pixels with it
// exactly.
const QColor grey(200, 200, 200);
const QColor background(41, 41, 41);

// The crop overlay for a square crop of `pixels`, its label above the rectangle.
QImage overlayWithLabel(double pixels) {
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The rectangle drawn stays 200 by 100 whatever `pixels` is; the number only reaches the
    // label, so two of these images differ in the label alone.
    CropOverlay::paint(painter, QRectF(0, 0, 400, 200), QRectF(50, 20, 200, 100),
                       QSizeF(pixels, pixels), false, 200);
    return image;
}

} // namespace

// Drives a real CanvasView through CanvasHarness and reads colours back from what it painted.
// Tests name places in image coordinates, y going up, and h.at() turns them into widget positions;
// at the default sizes (800, 600) becomes (420, 320). Colours are compared with a tolerance where
// blending or rounding may shift them, and exactly where the image must be untouched.
class CanvasPaintingTest : public QObject {
    Q_OBJECT

private slots:
    void imageBackgroundAndShadow() {
        CanvasHarness h;
        const QImage shot = h.canvas->grab().toImage();
        QCOMPARE(pixel(shot, h.at(QPointF(800, 600))), grey);
        // The image starts 20 points in, so (2, 2) is well inside the margin.
        QVERIFY(channelDistance(pixel(shot, QPoint(2, 2)), background) <= 1);
        // The shadow darkens the margin just below the image.
        const QPoint belowImage = h.at(QPointF(800, 0)) + QPoint(0, 4);
        QVERIFY(pixel(shot, belowImage).red() < background.red() - 3);
    }

    void cropDimsOutsideOnly() {
        CanvasHarness h;
        h.canvas->setTool(Tool::crop);
        // The crop spans 400 to 1200 across and 300 to 900 up, so (800, 600) is inside it and
        // (200, 200) outside.
        h.canvas->setPendingCrop(QRectF(400, 300, 800, 600));
        const QImage shot = h.canvas->grab().toImage();
        QCOMPARE(pixel(shot, h.at(QPointF(800, 600))), grey);
        // Dimming leaves 45 percent of the grey: 200 becomes 90. The surround is not dimmed, as
        // the check on (2, 2) shows.
        const QColor dimmed = pixel(shot, h.at(QPointF(200, 200)));
        QVERIFY2(channelDistance(dimmed, QColor(90, 90, 90)) <= 2, qPrintable(dimmed.name()));
        QVERIFY(channelDistance(pixel(shot, QPoint(2, 2)), background) <= 1);
        // The label shows above the rectangle, on its dark background.
        const QPoint aboveLeft = h.at(QPointF(400, 900)) + QPoint(3, -6);
        // The rectangle's corner is at (220, 170) in the widget and the label's box ends 4 points
        // above it. (223, 164) is thus inside the box but left of the text, which starts 5 points
        // in.
        QVERIFY(pixel(shot, aboveLeft).red() < 60);
    }

    // The size label keeps its width while the numbers change, also in a font whose digits
    // differ in width, and every digit is drawn in a cell of its own.
    void cropLabelDigitsKeepWidth() {
        // Without the font Qt would quietly substitute another, and the measurements below would
        // say nothing about uneven digits.
        QVERIFY2(QFontDatabase::families().contains(QStringLiteral("Cantarell")),
                 "the Cantarell font is needed: scripts/deps test installs fonts-cantarell");
        const QFont previous = QGuiApplication::font();
        // The application font is shared by the tests that follow, and a failing QVERIFY returns
        // early, so the font is restored by a guard rather than by a last statement.
        const auto restore = qScopeGuard([&] { QGuiApplication::setFont(previous); });
        QGuiApplication::setFont(QFont(QStringLiteral("Cantarell")));
        const QFontMetricsF metrics(CropOverlay::labelFont());
        QCOMPARE(QFontInfo(CropOverlay::labelFont()).family(), QStringLiteral("Cantarell"));
        // Confirms that the digits really differ in width; with equal digits the size comparison
        // below would hold even without cells.
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("1111")) + 2 <
                metrics.horizontalAdvance(QStringLiteral("8888")));

        const QString ones = CropOverlay::sizeLabel(QSizeF(1111, 1111), false);
        const QString eights = CropOverlay::sizeLabel(QSizeF(8888, 8888), false);
        QCOMPARE(CropOverlay::labelTextSize(ones), CropOverlay::labelTextSize(eights));

        const QSizeF text = CropOverlay::labelTextSize(ones);
        const QPointF corner = CropOverlay::labelPosition(QRectF(50, 20, 200, 100), text, 200);
        // labelPosition gives the box's lower left corner with y going up, and the box is 4 taller
        // than the text. For a text 16 high and a corner at y 124, the top row is 200 - 124 - 16 -
        // 4 = 56.
        const int top = qRound(200 - corner.y() - text.height() - 4);
        const int middle = top + qRound(text.height() / 2) + 2;
        const double cell = FixedDigits::digitCell(metrics);
        int boxEnd[2] = {0, 0};
        for (int which = 0; which < 2; ++which) {
            const QImage shot = overlayWithLabel(which == 0 ? 1111 : 8888);
            // x 20 is left of both the rectangle and the label, so this is the plain dimmed colour
            // on the same row.
            const QColor dimmed = shot.pixelColor(20, middle);
            // The row runs above the rectangle, so only the label can differ from the dimmed
            // colour, and the last column that does is the right end of its box.
            for (int x = 50; x < shot.width(); ++x)
                if (channelDistance(shot.pixelColor(x, middle), dimmed) > 20)
                    boxEnd[which] = x;
            // Only a 1 is a single stroke per digit, so the eights serve for the box width alone.
            if (which == 1)
                continue;
            // Each 1 is a separate stroke of white centred in a cell of its own, as wide as
            // the widest digit.
            QList<double> strokes;
            // -1 means that no stroke is open; otherwise this is the first column of the current
            // one.
            int runStart = -1;
            // Starts where the text does, 5 points inside the box. A column counts as inked when a
            // pixel at any height in the box is bright.
            for (int x = qFloor(corner.x() + 5); x < boxEnd[which]; ++x) {
                bool inked = false;
                for (int y = top; y < top + qRound(text.height()) + 4; ++y)
                    inked |= shot.pixelColor(x, y).red() > 160;
                if (inked && runStart < 0)
                    runStart = x;
                if (!inked && runStart >= 0) {
                    // x is one past the stroke, so this is its true centre: columns 57 to 59 end
                    // at x = 60 and give 58.5.
                    strokes.append((runStart + x) / 2.0);
                    runStart = -1;
                }
            }
            // The loop below reads strokes 0 to 3, the four digits of the width; the rest of the
            // label adds further strokes that are ignored.
            QVERIFY(strokes.size() >= 4);
            for (int digit = 0; digit < 4; ++digit) {
                // With cells 8 wide the middles would be 59, 67, 75 and 83. Digits set at their
                // natural advance would drift further left with each one.
                const double cellMiddle = corner.x() + 5 + (digit + 0.5) * cell;
                QVERIFY2(std::abs(strokes[digit] - cellMiddle) <= 1.5,
                         qPrintable(QStringLiteral("digit %1 at %2, cell middle %3")
                                        .arg(digit)
                                        .arg(strokes[digit])
                                        .arg(cellMiddle)));
            }
        }
        // Also rules out a scan that found no box, where both ends would stay 0 and compare equal.
        QVERIFY(boxEnd[0] > 50 + text.width());
        QCOMPARE(boxEnd[0], boxEnd[1]);
    }

    // An image as dark as the surround keeps a visible edge.
    void darkImageEdgeStandsOut() {
        CanvasHarness h(QSize(1600, 1200), QSize(840, 640), 1, background);
        const QImage shot = h.canvas->grab().toImage();
        // A QRect built from two points includes both, hence the step back of one: (20, 20) to
        // (819, 619) is 800 by 600.
        const QRect image(h.at(QPointF(0, 1200)), h.at(QPointF(1600, 0)) - QPoint(1, 1));
        const QPoint middle = image.center();
        // Inside the image at its left, top and right edges, and the step out of it.
        const QPoint edges[][2] = {{QPoint(image.left(), middle.y()), QPoint(-1, 0)},
                                   {QPoint(middle.x(), image.top()), QPoint(0, -1)},
                                   {QPoint(image.right(), middle.y()), QPoint(1, 0)}};
        for (const auto& [inside, outward] : edges) {
            // The image's own outermost pixels keep their colour, so the visible edge has to be
            // drawn outside it, one pixel further out.
            QCOMPARE(pixel(shot, inside), background);
            QVERIFY2(channelDistance(pixel(shot, inside + outward), background) >= 60,
                     qPrintable(pixel(shot, inside + outward).name()));
        }
    }

    void highlightPreviewTints() {
        CanvasHarness h;
        h.press(QPointF(200, 200));
        h.moveHeld(QPointF(600, 500));
        const QImage shot = h.canvas->grab().toImage();
        const QColor tinted = pixel(shot, h.at(QPointF(400, 350)));
        // Red stays at 200 while blue falls to 24, so a low blue value is enough to recognise a
        // highlight in the next test.
        QVERIFY2(channelDistance(tinted, QColor(200, 184, 24)) <= 2, qPrintable(tinted.name()));
        QCOMPARE(pixel(shot, h.at(QPointF(800, 800))), grey);
        // During the drag the highlight is only a preview; it enters the state on release and must
        // then look the same.
        QVERIFY(h.canvas->state().items.empty());
        h.release(QPointF(600, 500));
        const QImage after = h.canvas->grab().toImage();
        QVERIFY(channelDistance(pixel(after, h.at(QPointF(400, 350))), tinted) <= 2);
    }

    void shrinkingDragRepaintsWhereThePreviewWas() {
        CanvasHarness h;
        // What the window shows, read back from its backing store rather than painted afresh.
        const auto shown = [&h] {
            // Delivers the pending update requests first, so that the window has repainted before
            // it is read.
            QCoreApplication::sendPostedEvents();
            return h.canvas->screen()->grabWindow(h.canvas->winId()).toImage();
        };
        h.press(QPointF(200, 200));
        h.moveHeld(QPointF(1000, 800));
        // (900, 700) is inside the first, larger preview and outside the shrunk one. If only the
        // new rectangle were repainted, the old tint would remain here.
        QVERIFY(pixel(shown(), h.at(QPointF(900, 700))).blue() < 60);
        h.moveHeld(QPointF(400, 400));
        const QImage after = shown();
        QCOMPARE(pixel(after, h.at(QPointF(900, 700))), grey);
        QVERIFY(pixel(after, h.at(QPointF(300, 300))).blue() < 60);
    }

    void blurPreviewShowsTheBlurredImage() {
        // Stripes one pixel wide come out of the blur as an even grey.
        QImage stripes(800, 600, QImage::Format_RGB32);
        // x / 8 makes each stripe eight pixels wide: columns 0 to 7 are black, 8 to 15 white.
        for (int x = 0; x < stripes.width(); ++x)
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, (x / 8) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        // 800 by 600 fits this view at scale 1, so scaling cannot mix the stripes and any grey
        // comes from the blur.
        CanvasHarness h(QSize(800, 600), QSize(840, 640));
        h.canvas->setState({makeImageRef(stripes), {}});
        h.canvas->setTool(Tool::blur);
        h.press(QPointF(100, 100));
        h.moveHeld(QPointF(500, 400));
        const QImage shot = h.canvas->grab().toImage();
        // Sixteen columns cover one white and one black stripe, 200 to 207 and 208 to 215; all
        // must have lost their extreme values.
        for (int x = 200; x < 216; ++x) {
            const QColor c = pixel(shot, h.at(QPointF(x, 250)));
            QVERIFY2(c.red() > 60 && c.red() < 200, qPrintable(c.name()));
        }
        // 604 / 8 = 75 is odd, so this column is white.
        QVERIFY(pixel(shot, h.at(QPointF(604, 250))).red() > 240); // outside: the stripes
    }

    void emptyStateNeedsNoBlur() {
        CanvasHarness h;
        h.canvas->repaint();
        // With no items there is nothing to draw, and the rendered image is the base itself. The
        // blurred copy is made on demand, so painting this state must not compute one.
        QVERIFY(h.canvas->renderedImage() == h.canvas->state().base);
        QCOMPARE(h.canvas->blurredComputations(), 0);
    }

    void blurredSourceFollowsTheBaseImage() {
        CanvasHarness h;
        h.drag(QPointF(100, 100), QPointF(200, 200));
        h.canvas->repaint();
        // One computation serves the base image; adding and undoing a highlight below leaves the
        // base alone, so the count stays at 1.
        QCOMPARE(h.canvas->blurredComputations(), 1);
        h.drag(QPointF(300, 300), QPointF(400, 400));
        h.canvas->undo();
        h.canvas->repaint();
        QCOMPARE(h.canvas->blurredComputations(), 1);

        h.canvas->setTool(Tool::crop);
        h.canvas->setPendingCrop(QRectF(0, 0, 800, 600));
        h.canvas->applyCrop();
        h.canvas->setTool(Tool::highlight);
        h.drag(QPointF(10, 10), QPointF(50, 50));
        h.canvas->repaint();
        QCOMPARE(h.canvas->blurredComputations(), 2); // the cropped image's own
        h.canvas->undo();
        h.canvas->undo(); // across the crop
        h.canvas->repaint();
        // Only the latest base's blurred copy is kept: going back across the crop computes the
        // first image's again.
        QCOMPARE(h.canvas->blurredComputations(), 3);
        QCOMPARE(h.canvas->imageSize(), QSize(1600, 1200));
    }

    void movingLabelPaintsWhatTheReleaseShows() {
        CanvasHarness h;
        h.canvas->setTool(Tool::text);
        const ImageRef base = h.canvas->state().base;
        // Items are painted in order. The moving label sits between a highlight and a blur, so a
        // preview that simply drew it on top could differ from the final picture.
        h.canvas->setState(
            {base,
             {HighlightAnnotation{QRectF(100, 100, 1200, 200)},
              TextAnnotation{QStringLiteral("Bouge"), QPointF(400, 150), Qt::blue, 80},
              BlurAnnotation{QRectF(900, 120, 300, 100)},
              TextAnnotation{QStringLiteral("Fixe"), QPointF(200, 700), Qt::red, 80}}});
        const QRectF bounds =
            Renderer::textBounds(QStringLiteral("Bouge"), QPointF(400, 150), Qt::blue, 80);
        // Rounds to even image coordinates, which are whole widget pixels at scale 0.5: 451.3
        // becomes 452. The drag then moves the label by exactly (200, 600).
        const QPointF grab(2 * std::round(bounds.center().x() / 2),
                           2 * std::round(bounds.center().y() / 2));
        h.press(grab);
        h.moveHeld(grab + QPointF(100, 400));
        h.moveHeld(grab + QPointF(200, 600));
        const QImage during = h.canvas->grab().toImage();
        h.release(grab + QPointF(200, 600));
        const QImage after = h.canvas->grab().toImage();
        // (400, 150) + (200, 600) = (600, 750), and the label keeps index 1 instead of moving to
        // the end of the list.
        QCOMPARE(labelAt(*h.canvas, 1)->origin, QPointF(600, 750));
        int differing = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (channelDistance(during.pixelColor(x, y), after.pixelColor(x, y)) > 48)
                    ++differing;
        // Only a few edge pixels of the labels may differ between the two ways of painting.
        QVERIFY2(differing < 300, qPrintable(QString::number(differing)));
        // The label left its old place: no blue there any more.
        const QColor old = pixel(after, h.at(bounds.center()));
        // The old place still has its highlight, where blue is far below red; leftover blue
        // letters would reverse that.
        QVERIFY2(old.blue() < old.red() + 10, qPrintable(old.name()));
    }

    void cursorFollowsToolOverImage() {
        CanvasHarness h;
        QTest::mouseMove(h.canvas.get(), h.at(QPointF(800, 600)));
        QCOMPARE(h.canvas->cursor().shape(), Qt::CrossCursor);
        h.canvas->setTool(Tool::text);
        // The pointer has not moved since the last check, so setTool itself must refresh the
        // cursor.
        QCOMPARE(h.canvas->cursor().shape(), Qt::IBeamCursor);
        QTest::mouseMove(h.canvas.get(), QPoint(5, 5));
        QCOMPARE(h.canvas->cursor().shape(), Qt::ArrowCursor);
        // (10, 10) is widget position (25, 615), just inside the image's lower left corner.
        QTest::mouseMove(h.canvas.get(), h.at(QPointF(10, 10)));
        QCOMPARE(h.canvas->cursor().shape(), Qt::IBeamCursor);
    }

    void tinyViewsStillShowTheImage() {
        CanvasHarness h(QSize(100, 100), QSize(30, 30), 1, Qt::red);
        // The margins would leave 30 - 40 points, so the minimum of 10 applies and the image is
        // centred at scale 0.1.
        QCOMPARE(h.canvas->imageRect(), QRectF(10, 10, 10, 10));
        const QImage shot = h.canvas->grab().toImage();
        QCOMPARE(pixel(shot, QPoint(15, 15)), QColor(Qt::red));

        h.canvas->resize(0, 0);
        h.canvas->repaint();
        // An empty view must not lead to a division by zero, as the scale feeds the conversion of
        // mouse positions.
        QVERIFY(std::isfinite(h.canvas->viewScale()));
        h.canvas->setTool(Tool::text);
        // Nothing is checked right after the click; converting a position in an empty view and
        // then painting at 1 by 1 only have to get through.
        QTest::mouseClick(h.canvas.get(), Qt::LeftButton, {}, QPoint(0, 0));
        h.canvas->resize(1, 1);
        const QImage one = h.canvas->grab().toImage();
        QCOMPARE(one.size(), QSize(1, 1));
    }
};

// Widgets need a full QApplication, and the cursor and window tests also need a platform that can
// show windows.
QTEST_MAIN(CanvasPaintingTest)
#include "CanvasPaintingTest.moc"
