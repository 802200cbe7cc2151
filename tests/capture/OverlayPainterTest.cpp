// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/OverlayPainter.h"

#include <QPainter>
#include <QTest>

namespace {

// A 400 x 300 screen placed at (1000, 50) on the desktop, showing a pattern no two nearby
// pixels share, so any misplaced blit shows.
const QPoint origin(1000, 50);

QImage frozenScreen() {
    QImage image(400, 300, QImage::Format_RGB32);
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

} // namespace

class OverlayPainterTest : public QObject {
    Q_OBJECT

private slots:
    void nothingChosenShowsTheFrozenScreen() {
        const OverlayPainter painter(frozenScreen(), origin, 1.0);
        QCOMPARE(paintWhole(painter, {}), frozenScreen());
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
        for (const QPoint at : {QPoint(0, 150), QPoint(399, 150), QPoint(200, 0), QPoint(200, 299)})
            QCOMPARE(shown.pixel(at), inverted(frozen.pixel(at)));
        QCOMPARE(shown.pixel(201, 151), frozen.pixel(201, 151));
        QCOMPARE(shown.pixel(199, 149), frozen.pixel(199, 149));
        // Another screen's pointer draws nothing here.
        const QImage elsewhere =
            paintWhole(painter, {SelectionMode::area, std::nullopt, QPoint(10, 10)});
        QCOMPARE(elsewhere, frozen);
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
    // whole gives, through a drag, its label flipping at the screen's bottom, a highlight
    // leaving the screen, mode switches and a window picked.
    void damageCoversEveryChange() {
        const OverlayPainter painter(frozenScreen(), origin, 1.0);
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
            area(QRect(desk(30, 40), QSize(1, 1)), desk(31, 41)),
            area(QRect(desk(30, 40), QSize(120, 90)), desk(150, 130)),
            area(QRect(desk(30, 40), QSize(60, 200)), desk(90, 240)),
            area(QRect(desk(30, 40), QSize(250, 255)), desk(280, 295)),
            area(QRect(desk(30, 40), QSize(500, 400)), desk(530, 440)),
            area(QRect(desk(-100, 40), QSize(200, 50)), desk(-100, 90)),
            area(std::nullopt, desk(380, 20)),
            window(QRect(desk(50, 10), QSize(200, 150)), desk(100, 100)),
            window(QRect(desk(-50, -10), QSize(1000, 800)), desk(120, 100)),
            window(std::nullopt, desk(300, 280)),
            area(std::nullopt, desk(300, 280)),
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
        const OverlayPainter painter(frozenScreen(), origin, 1.0);
        const OverlayView view{SelectionMode::area, QRect(desk(30, 40), QSize(50, 50)),
                               desk(80, 90)};
        QVERIFY(painter.damage(view, view).isEmpty());
        // A pointer move without a drag repaints the guides' lines, not the screen: the two
        // columns and the row, which crosses each column once.
        const OverlayView before{SelectionMode::area, std::nullopt, desk(80, 90)};
        const OverlayView moved{SelectionMode::area, std::nullopt, desk(81, 90)};
        int pixels = 0;
        for (const QRect& r : painter.damage(before, moved))
            pixels += r.width() * r.height();
        QCOMPARE(pixels, 300 + 300 + 400 - 2);
    }
};

QTEST_MAIN(OverlayPainterTest)
#include "OverlayPainterTest.moc"
