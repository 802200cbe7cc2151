// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/OutputPicture.h"

#include <QTest>

namespace {

// Every pixel its own colour: red = x, green = y, blue = `tag`.
QImage numbered(QSize size, int tag) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, tag));
    }
    return image;
}

// A scale-1 output of 40 x 30 logical pixels, and right of it a scale-2 one of 20 x 10 logical
// pixels (40 x 20 of its own), its top edge level with the first's.
std::vector<OutputPicture> twoScales() {
    return {{"LEFT", QRect(0, 0, 40, 30), numbered({40, 30}, 1)},
            {"RIGHT", QRect(40, 0, 20, 10), numbered({40, 20}, 2)}};
}

} // namespace

class OutputPictureTest : public QObject {
    Q_OBJECT

private slots:
    void layoutAtTheLargestScale() {
        const std::optional<ScreenShot> shot = stitchOutputs(twoScales());
        QVERIFY(shot);
        QCOMPARE(shot->image.size(), QSize(120, 60));
        QCOMPARE(shot->screens.size(), std::size_t(2));
        QCOMPARE(shot->screens[0].geometry, QRect(0, 0, 80, 60));
        QCOMPARE(shot->screens[1].geometry, QRect(80, 0, 40, 20));
        for (const ScreenArea& screen : shot->screens)
            QCOMPARE(screen.devicePixelRatio, 2.0);
        QCOMPARE(shot->screens[0].enlargement, 2.0);
        QCOMPARE(shot->screens[1].enlargement, 1.0);
        // The sharper output's own pixels, the other's repeated 2 x 2, black below the right.
        QCOMPARE(shot->image.copy(80, 0, 40, 20), twoScales()[1].pixels);
        for (const QPoint at : {QPoint(0, 0), QPoint(1, 1), QPoint(79, 59), QPoint(13, 40)})
            QCOMPARE(shot->image.pixel(at), twoScales()[0].pixels.pixel(at.x() / 2, at.y() / 2));
        QCOMPARE(shot->image.pixel(100, 40), qRgb(0, 0, 0));
    }

    void anAreaGivesItsOutputsOwnPixels_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected"); // in the outputs' own pixels
        QTest::addColumn<int>("output");
        QTest::addColumn<double>("ratio");
        // On the scale-1 output alone: shrunk back, odd edges widened to whole pixels.
        QTest::newRow("scale 1, even") << QRect(10, 20, 30, 16) << QRect(5, 10, 15, 8) << 0 << 1.0;
        QTest::newRow("scale 1, odd") << QRect(11, 21, 29, 15) << QRect(5, 10, 15, 8) << 0 << 1.0;
        QTest::newRow("scale 2") << QRect(90, 4, 21, 9) << QRect(10, 4, 21, 9) << 1 << 2.0;
    }
    void anAreaGivesItsOutputsOwnPixels() {
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        QFETCH(int, output);
        QFETCH(double, ratio);
        const std::optional<ScreenShot> shot = stitchOutputs(twoScales());
        const CapturedPixels captured = shot->pixels(area);
        QCOMPARE(captured.image.convertToFormat(QImage::Format_RGB32),
                 twoScales()[std::size_t(output)].pixels.copy(expected));
        QCOMPARE(captured.devicePixelRatio, ratio);
    }

    void anAreaAcrossBothStaysAtTheLargerScale() {
        const std::optional<ScreenShot> shot = stitchOutputs(twoScales());
        const QRect across(70, 2, 20, 10);
        const CapturedPixels captured = shot->pixels(across);
        QCOMPARE(captured.image, shot->image.copy(across));
        QCOMPARE(captured.devicePixelRatio, 2.0);
    }

    void nothingWithoutPixels() {
        QVERIFY(!stitchOutputs({}));
        QVERIFY(!stitchOutputs({{"EMPTY", QRect(0, 0, 10, 10), QImage()}}));
    }

    // A 3 x 2 buffer turned by each transform: where its top-left pixel (tag 1) lands once
    // upright, and the upright size.
    void transformsAreUndone_data() {
        QTest::addColumn<int>("transform");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("normal") << 0 << QSize(3, 2) << QPoint(0, 0);
        QTest::newRow("90") << 1 << QSize(2, 3) << QPoint(1, 0);
        QTest::newRow("180") << 2 << QSize(3, 2) << QPoint(2, 1);
        QTest::newRow("270") << 3 << QSize(2, 3) << QPoint(0, 2);
        QTest::newRow("flipped") << 4 << QSize(3, 2) << QPoint(2, 0);
        QTest::newRow("flipped 90") << 5 << QSize(2, 3) << QPoint(0, 0);
        QTest::newRow("flipped 180") << 6 << QSize(3, 2) << QPoint(0, 1);
        QTest::newRow("flipped 270") << 7 << QSize(2, 3) << QPoint(1, 2);
    }
    void transformsAreUndone() {
        QFETCH(int, transform);
        QFETCH(QSize, size);
        QFETCH(QPoint, corner);
        QImage buffer(3, 2, QImage::Format_RGB32);
        buffer.fill(qRgb(0, 0, 0));
        buffer.setPixel(0, 0, qRgb(255, 255, 255));
        const QImage upright = uprightOutput(buffer, transform, false);
        QCOMPARE(upright.size(), size);
        QCOMPARE(upright.pixel(corner), qRgb(255, 255, 255));
        // Upside down first: the bottom-left pixel of the buffer is the top-left one.
        const QImage inverted = uprightOutput(buffer.mirrored(false, true), transform, true);
        QCOMPARE(inverted, upright);
    }
};

QTEST_GUILESS_MAIN(OutputPictureTest)
#include "OutputPictureTest.moc"
