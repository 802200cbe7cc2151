// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/ScreenShot.h"

#include <QTest>

namespace {

// Two monitors side by side, of different heights and not aligned at the top: the left one
// 12 pixels lower, leaving a gap above it inside the bounding rectangle. (A tenth of 1920 x 1080
// beside 1080 x 1200 keeps the test quick.)
std::vector<ScreenArea> twoMonitors() {
    return {{"LEFT", QRect(0, 12, 192, 108), 1.0, false},
            {"RIGHT", QRect(192, 0, 108, 120), 2.0, true}};
}

// Every pixel tells where it lies on the desktop: red = x, green = y, blue = 200.
QImage coordinateImage(const QRect& bounds) {
    QImage image(bounds.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((bounds.x() + x) % 256, (bounds.y() + y) % 256, 200);
    }
    return image;
}

} // namespace

class ScreenShotTest : public QObject {
    Q_OBJECT

private slots:
    void boundsCoverEveryScreen() {
        QCOMPARE(boundingRect(twoMonitors()), QRect(0, 0, 300, 120));
        QCOMPARE(boundingRect({}), QRect());
    }

    void primaryIsFlaggedElseFirst() {
        std::vector<ScreenArea> screens = twoMonitors();
        QCOMPARE(primaryScreenIndex(screens), std::size_t(1));
        screens[1].primary = false;
        QCOMPARE(primaryScreenIndex(screens), std::size_t(0));
    }

    void gapsBetweenScreensTurnBlack() {
        const std::vector<ScreenArea> screens = twoMonitors();
        const QRect bounds = boundingRect(screens);
        QImage image = coordinateImage(bounds);
        const QImage before = image;
        blackenUncovered(image, bounds.topLeft(), screens);
        const QRgb black = qRgb(0, 0, 0);
        for (const QPoint at : {QPoint(0, 0), QPoint(191, 0), QPoint(0, 11), QPoint(191, 11)})
            QCOMPARE(image.pixel(at), black);
        for (const QPoint at : {QPoint(0, 12), QPoint(191, 12), QPoint(192, 0), QPoint(299, 0),
                                QPoint(299, 119), QPoint(0, 119)})
            QCOMPARE(image.pixel(at), before.pixel(at));
    }

    // A shot that does not start at the desktop's origin, as with the primary screen alone.
    void gapsOfAShotAwayFromTheOrigin() {
        const std::vector<ScreenArea> screens{{"A", QRect(500, 300, 100, 50), 1.0, true},
                                              {"B", QRect(600, 330, 100, 50), 1.0, false}};
        const QRect bounds = boundingRect(screens);
        QCOMPARE(bounds, QRect(500, 300, 200, 80));
        QImage image = coordinateImage(bounds);
        blackenUncovered(image, bounds.topLeft(), screens);
        QCOMPARE(image.pixel(150, 0), qRgb(0, 0, 0));   // desktop (650, 300): above B
        QCOMPARE(image.pixel(50, 79), qRgb(0, 0, 0));   // desktop (550, 379): below A
        QVERIFY(image.pixel(150, 30) != qRgb(0, 0, 0)); // desktop (650, 330): B's corner
    }

    void viewsCutThePicture_data() {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("inside") << QRect(100, 20, 30, 10) << QRect(100, 20, 30, 10);
        QTest::newRow("whole shot") << QRect(0, 0, 300, 120) << QRect(0, 0, 300, 120);
        QTest::newRow("over the edge") << QRect(290, 110, 30, 30) << QRect(290, 110, 10, 10);
        QTest::newRow("before the origin") << QRect(-5, -5, 10, 10) << QRect(0, 0, 5, 5);
        QTest::newRow("outside") << QRect(300, 0, 10, 10) << QRect();
    }

    void viewsCutThePicture() {
        QFETCH(QRect, rect);
        QFETCH(QRect, kept);
        ScreenShot shot;
        shot.screens = twoMonitors();
        shot.image = coordinateImage(boundingRect(shot.screens));
        const QImage view = shot.view(rect);
        if (kept.isNull()) {
            QVERIFY(view.isNull());
            return;
        }
        QCOMPARE(view, coordinateImage(kept));
    }

    // The same on a shot of the primary screen alone, away from the desktop's origin.
    void viewsOfAShotAwayFromTheOrigin() {
        ScreenShot shot;
        shot.screens = {twoMonitors()[1]};
        shot.origin = shot.screens[0].geometry.topLeft();
        shot.image = coordinateImage(shot.screens[0].geometry);
        QCOMPARE(shot.view(QRect(250, 30, 20, 40)), coordinateImage(QRect(250, 30, 20, 40)));
        QVERIFY(shot.view(QRect(100, 30, 20, 40)).isNull());
    }

    void ratioOfTheScreensTouched_data() {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<double>("ratio");
        QTest::newRow("everything") << QRect() << 2.0;
        QTest::newRow("left only") << QRect(10, 50, 20, 20) << 1.0;
        QTest::newRow("right only") << QRect(200, 50, 20, 20) << 2.0;
        QTest::newRow("across both") << QRect(180, 50, 20, 20) << 2.0;
        QTest::newRow("in the gap") << QRect(10, 1, 5, 5) << 1.0;
    }

    void ratioOfTheScreensTouched() {
        QFETCH(QRect, rect);
        QFETCH(double, ratio);
        ScreenShot shot;
        shot.screens = twoMonitors();
        QCOMPARE(shot.devicePixelRatio(rect), ratio);
    }
};

QTEST_GUILESS_MAIN(ScreenShotTest)
#include "ScreenShotTest.moc"
