// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/OverlayPainter.h"

#include <QPainter>
#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(OverlayView)

namespace {

// A 400 x 300 screen placed at (1000, 50) on the desktop, showing a pattern no two nearby
// pixels share, so any misplaced blit shows.
const QPoint origin(1000, 50);

QImage frozenScreen(QSize size = QSize(400, 300)) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x % 256, y % 256, (x * 7 + y * 13) % 256);
    }
    return image;
}

QImage paintWhole(const OverlayPainter& painter, const OverlayView& view) {
    QImage target(painter.screenRect().size(), QImage::Format_RGB32);
    target.fill(Qt::magenta);
    QPainter p(&target);
    painter.paint(p, view, QRegion(painter.screenRect()));
    return target;
}

QRgb dimmedColor(QRgb c) {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixel(0, 0, c);
    QPainter(&pixel).fillRect(0, 0, 1, 1, QColor(0, 0, 0, 110));
    return pixel.pixel(0, 0);
}

QRgb inverted(QRgb c) {
    return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
}

// Desktop coordinates of a screen pixel.
QPoint desk(int x, int y) {
    return origin + QPoint(x, y);
}

// A screen wide enough for the hint at ratio 2.
const QSize wide(960, 640);

int count(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& accept) {
    int found = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            found += accept(image.pixel(x, y));
    return found;
}

bool nearWhite(QRgb c) {
    return qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) > 220;
}

// The bounding box of the pixels of one colour inside `rect`, and how many there are.
std::pair<QRect, int> pixelsOf(const QImage& image, const QRect& rect, QRgb color) {
    QRect box;
    int found = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) == color) {
                box |= QRect(x, y, 1, 1);
                ++found;
            }
        }
    }
    return {box, found};
}

// What a view covers with its own drawings, in screen pixels: the hint, the magnifier and the
// guides.
QRegion drawnOver(const OverlayPainter& painter, const OverlayView& view) {
    QRegion region;
    if (const std::optional<QRect> hint = painter.hintRect(view))
        region += *hint;
    if (const std::optional<QRect> magnifier = painter.magnifierRect(view))
        region += *magnifier;
    if (view.crosshair && view.mode == SelectionMode::area) {
        const QPoint at = *view.crosshair - origin;
        region += QRect(0, at.y(), painter.screenRect().width(), 1);
        region += QRect(at.x(), 0, 1, painter.screenRect().height());
    }
    return region & painter.screenRect();
}

} // namespace

class OverlayPainterTest : public QObject {
    Q_OBJECT

private slots:
    // Before any drag the whole screen is dimmed, so that the capture visibly began, but for
    // the hint (white text on a dark plate) and, beside the pointer, the magnifier.
    void firstFrameIsDimmedButTheHint_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<std::optional<QPoint>>("pointer");
        QTest::newRow("pointer in the middle") << 1.0 << std::optional(desk(480, 320));
        QTest::newRow("pointer unknown") << 1.0 << std::optional<QPoint>();
        QTest::newRow("pointer at the top") << 1.0 << std::optional(desk(470, 20));
        QTest::newRow("ratio 2") << 2.0 << std::optional(desk(300, 200));
    }

    void firstFrameIsDimmedButTheHint() {
        QFETCH(double, ratio);
        QFETCH(std::optional<QPoint>, pointer);
        const QImage frozen = frozenScreen(wide);
        const OverlayPainter painter(frozen, origin, ratio);
        const OverlayView view{SelectionMode::area, std::nullopt, pointer};
        const QImage shown = paintWhole(painter, view);
        const std::optional<QRect> hint = painter.hintRect(view);
        QVERIFY(hint);
        QVERIFY(painter.screenRect().contains(*hint));
        QImage dimmed = frozen;
        QPainter(&dimmed).fillRect(dimmed.rect(), QColor(0, 0, 0, 110));
        const QRegion drawn = drawnOver(painter, view);
        for (const QRect& rect : QRegion(painter.screenRect()) - drawn)
            QCOMPARE(shown.copy(rect), dimmed.copy(rect));
        // The dimmed pattern has no white; the hint's letters are.
        const int letters = count(shown, *hint, nearWhite);
        QVERIFY2(letters > 100 * ratio * ratio, qPrintable(QString::number(letters)));
        // Away from the pointer: at the top unless the pointer is there.
        const bool pointerAtTop = pointer && (*pointer - origin).y() < 100;
        QCOMPARE(hint->top() > wide.height() / 2, pointerAtTop);
        if (pointer)
            QVERIFY(!hint->contains(*pointer - origin));
    }

    void outsideTheAreaIsDimmed() {
        const QImage frozen = frozenScreen();
        const OverlayPainter painter(frozen, origin, 1.0);
        const QRect area(desk(100, 60), QSize(150, 80));
        const QImage shown = paintWhole(painter, {SelectionMode::area, area, std::nullopt});
        // Inside, every pixel is the screen's own: what is seen is what will be captured.
        QCOMPARE(shown.copy(100, 60, 150, 80), frozen.copy(100, 60, 150, 80));
        for (const QPoint at : {QPoint(10, 10), QPoint(390, 290), QPoint(97, 100), QPoint(300, 58)})
            QCOMPARE(shown.pixel(at), dimmedColor(frozen.pixel(at)));
        // A white line just outside the area, on all four sides.
        for (const QPoint at :
             {QPoint(99, 100), QPoint(250, 100), QPoint(150, 59), QPoint(120, 140)})
            QCOMPARE(shown.pixel(at), qRgb(255, 255, 255));
        // The size label sits below the area's right end.
        const QRect below(130, 141, 121, 40);
        int dark = 0;
        for (int y = below.top(); y <= below.bottom(); ++y)
            for (int x = below.left(); x <= below.right(); ++x)
                dark += qGray(shown.pixel(x, y)) < qGray(dimmedColor(frozen.pixel(x, y))) - 40;
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
    }

    void crosshairInvertsItsLines() {
        const QImage frozen = frozenScreen();
        const OverlayPainter painter(frozen, origin, 1.0);
        const QImage shown =
            paintWhole(painter, {SelectionMode::area, std::nullopt, desk(200, 150)});
        for (const QPoint at : {QPoint(0, 150), QPoint(399, 150), QPoint(200, 299)})
            QCOMPARE(shown.pixel(at), inverted(dimmedColor(frozen.pixel(at))));
        QCOMPARE(shown.pixel(199, 149), dimmedColor(frozen.pixel(199, 149)));
        // Another screen's pointer draws nothing here, not even the hint.
        const QImage elsewhere =
            paintWhole(painter, {SelectionMode::area, std::nullopt, QPoint(10, 10)});
        for (const QPoint at : {QPoint(0, 0), QPoint(200, 20), QPoint(200, 150), QPoint(399, 299)})
            QCOMPARE(elsewhere.pixel(at), dimmedColor(frozen.pixel(at)));
        QVERIFY(!painter.hintRect({SelectionMode::area, std::nullopt, QPoint(10, 10)}));
    }

    // The magnifier shows the frozen pixels around the pointer, 8 times larger per device
    // pixel ratio, the middle one framed; it stays on the screen and off the pointer's spot,
    // at the edges and corners too.
    void magnifierShowsThePixelsUnderThePointer_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<std::optional<QRect>>("dragged");
        for (const double ratio : {1.0, 2.0}) {
            const auto row = [ratio](const char* name) -> QTestData& {
                return QTest::addRow("%s at ratio %g", name, ratio) << ratio;
            };
            row("middle") << desk(480, 320) << std::optional<QRect>();
            row("top-left corner") << desk(0, 0) << std::optional<QRect>();
            row("bottom-right corner") << desk(959, 639) << std::optional<QRect>();
            row("right edge") << desk(955, 100) << std::optional<QRect>();
            row("bottom edge") << desk(100, 636) << std::optional<QRect>();
            row("dragging up and left")
                << desk(300, 300) << std::optional(QRect(desk(300, 300), QSize(200, 150)));
            row("dragging down and right")
                << desk(500, 450) << std::optional(QRect(desk(300, 300), QSize(200, 150)));
        }
    }

    void magnifierShowsThePixelsUnderThePointer() {
        QFETCH(double, ratio);
        QFETCH(QPoint, pointer);
        QFETCH(std::optional<QRect>, dragged);
        const QImage frozen = frozenScreen(wide);
        const OverlayPainter painter(frozen, origin, ratio);
        const OverlayView view{SelectionMode::area, dragged, pointer};
        const QImage shown = paintWhole(painter, view);
        const std::optional<QRect> magnifier = painter.magnifierRect(view);
        QVERIFY(magnifier);
        QVERIFY(painter.screenRect().contains(*magnifier));
        const QPoint at = pointer - origin;
        QVERIFY(!magnifier->contains(at));
        if (dragged) // beside the corner being dragged, outside the selection
            QVERIFY(!magnifier->intersects(dragged->translated(-origin)));
        if (const std::optional<QRect> hint = painter.hintRect(view))
            QVERIFY(!hint->intersects(*magnifier));

        const int cell = int(8 * ratio);
        const auto [middle, middlePixels] = pixelsOf(shown, *magnifier, frozen.pixel(at));
        QCOMPARE(middlePixels, cell * cell);
        QCOMPARE(middle.size(), QSize(cell, cell));
        // Pixels further on the screen, where they lie around it (the frame around the middle
        // one covers the inner edge of its nearest neighbours).
        for (const QPoint step : {QPoint(-2, 0), QPoint(2, 0), QPoint(0, -2), QPoint(0, 2),
                                  QPoint(-7, -7), QPoint(7, 7)}) {
            if (!painter.screenRect().contains(at + step))
                continue;
            const auto [box, pixels] = pixelsOf(shown, *magnifier, frozen.pixel(at + step));
            QCOMPARE(pixels, cell * cell);
            QCOMPARE(box.topLeft(), middle.topLeft() + step * cell);
        }
        // Framed light then dark, so that it shows on any colour.
        QCOMPARE(shown.pixel(middle.topLeft() - QPoint(1, 0)), qRgb(255, 255, 255));
        const QPoint outside = middle.topLeft() - QPoint(int(3 * ratio), 0);
        QVERIFY(qGray(shown.pixel(outside)) < 40);
    }

    // The pointer's position until the drag, beside the magnifier; then the size label says
    // the size and the position goes.
    void positionShowsBeforeTheDrag() {
        const QImage frozen = frozenScreen(wide);
        const OverlayPainter painter(frozen, origin, 1.0);
        const OverlayView before{SelectionMode::area, std::nullopt, desk(480, 320)};
        const OverlayView dragging{SelectionMode::area, QRect(desk(300, 200), QSize(180, 120)),
                                   desk(480, 320)};
        const QRect withPosition = *painter.magnifierRect(before);
        const QRect alone = *painter.magnifierRect(dragging);
        QVERIFY(withPosition.height() > alone.height());
        const QRect caption(withPosition.left(), alone.height(), withPosition.width(),
                            withPosition.height() - alone.height());
        const QImage shown = paintWhole(painter, before);
        const QRect below = caption.translated(0, withPosition.top());
        QVERIFY(count(shown, below, nearWhite) > 40);
        QVERIFY(count(paintWhole(painter, dragging), below, nearWhite) == 0);
    }

    // The hint keeps out of the way: not under the pointer or its magnifier, never over an area
    // being chosen (it gives way when that covers both places), and over a large window only
    // where the pointer is not.
    void hintKeepsAway_data() {
        QTest::addColumn<OverlayView>("view");
        QTest::addColumn<QString>("where"); // top, bottom or none
        QTest::newRow("pointer below")
            << OverlayView{SelectionMode::area, {}, desk(480, 400)} << "top";
        QTest::newRow("pointer on it")
            << OverlayView{SelectionMode::area, {}, desk(480, 30)} << "bottom";
        QTest::newRow("magnifier on it")
            << OverlayView{SelectionMode::area, {}, desk(470, 0)} << "bottom";
        QTest::newRow("area over the top")
            << OverlayView{SelectionMode::area, QRect(desk(100, 0), QSize(800, 300)),
                           desk(900, 300)}
            << "bottom";
        QTest::newRow("area over both")
            << OverlayView{SelectionMode::area, QRect(desk(100, 0), QSize(800, 640)),
                           desk(900, 639)}
            << "none";
        QTest::newRow("window over both, pointer low")
            << OverlayView{SelectionMode::window, QRect(desk(0, 0), QSize(960, 640)),
                           desk(480, 600)}
            << "top";
        QTest::newRow("window over both, pointer high")
            << OverlayView{SelectionMode::window, QRect(desk(0, 0), QSize(960, 640)), desk(480, 40)}
            << "bottom";
    }

    void hintKeepsAway() {
        QFETCH(OverlayView, view);
        QFETCH(QString, where);
        const OverlayPainter painter(frozenScreen(wide), origin, 1.0);
        const std::optional<QRect> hint = painter.hintRect(view);
        QCOMPARE(!hint               ? QString("none")
                 : hint->top() < 320 ? QString("top")
                                     : QString("bottom"),
                 where);
        if (!hint)
            return;
        QVERIFY(painter.screenRect().contains(*hint));
        QVERIFY(!hint->contains(*view.crosshair - origin));
        if (view.mode == SelectionMode::area && view.highlight)
            QVERIFY(!hint->intersects(view.highlight->translated(-origin)));
    }

    void windowIsOutlinedInside() {
        const QImage frozen = frozenScreen();
        const OverlayPainter painter(frozen, origin, 1.0);
        const QRect window(desk(50, 10), QSize(200, 150));
        const QImage shown = paintWhole(painter, {SelectionMode::window, window, desk(100, 100)});
        const QRgb outline = qRgb(53, 132, 228);
        for (const QPoint at : {QPoint(50, 10), QPoint(52, 80), QPoint(249, 80), QPoint(100, 159)})
            QCOMPARE(shown.pixel(at), outline);
        QCOMPARE(shown.pixel(53, 80), frozen.pixel(53, 80));
        QCOMPARE(shown.pixel(49, 80), dimmedColor(frozen.pixel(49, 80)));
        // No crosshair in window mode.
        QCOMPARE(shown.pixel(300, 90), dimmedColor(frozen.pixel(300, 90)));
    }

    // Painting only the damage between two views must give what painting the second view
    // whole gives: through a drag, its label flipping at the screen's bottom, a highlight
    // leaving the screen, the magnifier and the position moving with the pointer and flipping
    // at the edges, the hint moving away from it, mode switches and a window picked.
    void damageCoversEveryChange_data() {
        QTest::addColumn<double>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 2") << 2.0;
    }

    void damageCoversEveryChange() {
        QFETCH(double, ratio);
        const OverlayPainter painter(frozenScreen(), origin, ratio);
        const auto area = [](std::optional<QRect> r, std::optional<QPoint> p) {
            return OverlayView{SelectionMode::area, r, p};
        };
        const auto window = [](std::optional<QRect> r, QPoint p) {
            return OverlayView{SelectionMode::window, r, p};
        };
        const std::vector<OverlayView> views{
            {},
            area(std::nullopt, desk(10, 10)),
            area(std::nullopt, desk(30, 40)),
            area(std::nullopt, desk(31, 40)),
            area(std::nullopt, desk(200, 290)),
            area(std::nullopt, desk(395, 295)),
            area(std::nullopt, desk(395, 5)),
            area(QRect(desk(30, 40), QSize(1, 1)), desk(31, 41)),
            area(QRect(desk(30, 40), QSize(120, 90)), desk(150, 130)),
            area(QRect(desk(30, 40), QSize(60, 200)), desk(90, 240)),
            area(QRect(desk(30, 40), QSize(250, 255)), desk(280, 295)),
            area(QRect(desk(30, 40), QSize(500, 400)), desk(530, 440)),
            area(QRect(desk(-100, 40), QSize(200, 50)), desk(-100, 90)),
            area(QRect(desk(10, 10), QSize(150, 100)), desk(10, 10)),
            area(std::nullopt, desk(380, 20)),
            window(QRect(desk(50, 10), QSize(200, 150)), desk(100, 100)),
            window(QRect(desk(-50, -10), QSize(1000, 800)), desk(120, 100)),
            window(QRect(desk(-50, -10), QSize(1000, 800)), desk(120, 10)),
            window(std::nullopt, desk(300, 280)),
            area(std::nullopt, desk(300, 280)),
            area(std::nullopt, QPoint(10, 10)),
            area(std::nullopt, std::nullopt),
        };
        QImage incremental = paintWhole(painter, views.front());
        for (std::size_t i = 1; i < views.size(); ++i) {
            {
                QPainter p(&incremental);
                painter.paint(p, views[i], painter.damage(views[i - 1], views[i]));
            }
            QVERIFY2(incremental == paintWhole(painter, views[i]),
                     qPrintable(QString("view %1").arg(i)));
        }
    }

    void unchangedViewDamagesNothing() {
        const OverlayPainter painter(frozenScreen(wide), origin, 1.0);
        const OverlayView view{SelectionMode::area, QRect(desk(30, 40), QSize(50, 50)),
                               desk(80, 90)};
        QVERIFY(painter.damage(view, view).isEmpty());
        // A pointer move without a drag repaints the guides' lines, the magnifier where it was
        // and where it is and the hint, not the whole screen.
        const OverlayView before{SelectionMode::area, std::nullopt, desk(480, 320)};
        const OverlayView moved{SelectionMode::area, std::nullopt, desk(481, 320)};
        const QRegion damage = painter.damage(before, moved);
        QVERIFY(damage.contains(*painter.magnifierRect(before)));
        QVERIFY(damage.contains(*painter.magnifierRect(moved)));
        int pixels = 0;
        for (const QRect& r : damage)
            pixels += r.width() * r.height();
        const QRect magnifier = *painter.magnifierRect(moved);
        const QRect hint = *painter.hintRect(moved);
        QVERIFY2(pixels <= 2 * 640 + 960 + 2 * magnifier.width() * magnifier.height() +
                               hint.width() * hint.height(),
                 qPrintable(QString::number(pixels)));
    }
};

QTEST_MAIN(OverlayPainterTest)
#include "OverlayPainterTest.moc"
