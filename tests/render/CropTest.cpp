// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "render/Renderer.h"

#include <QTest>

#include <limits>

namespace {

// Both dimensions stay below 256, so coordinateImage() can store a column or row number in one
// 8-bit channel without wrapping.
constexpr int imageWidth = 100;
constexpr int imageHeight = 50;

// Every pixel tells where it lies: red = column, green = stored row (counted from the top).
QImage coordinateImage() {
    QImage image(imageWidth, imageHeight, QImage::Format_RGB32);
    for (int row = 0; row < imageHeight; ++row)
        for (int x = 0; x < imageWidth; ++x)
            image.setPixel(x, row, qRgb(x, row, 7));
    image.setDotsPerMeterX(5669);
    image.setDotsPerMeterY(3780);
    return image;
}

} // namespace

// Since the source pixels encode their own position, a wrong cut shows up as a wrong colour, even
// when its size is right.
class CropTest : public QObject {
    Q_OBJECT

private slots:
    void crop_data() {
        // `rect` in image coordinates (y up); `rows` the expected cut in stored rows (y down).
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRect>("rows");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // A default QRect is invalid; crop() reads it as "must be refused".
        const QRect none;

        // The cut grows outwards to whole pixels: x from 10.2 to 30.7 becomes 10 to 31, y from 5.7
        // to 15.8 becomes 5 to 16. The top stored row is then 50 - 16 = 34.
        QTest::newRow("worked example") << QRectF(10.2, 5.7, 20.5, 10.1) << QRect(10, 34, 21, 11);
        QTest::newRow("1.5 wide grows to 2") << QRectF(10, 10, 1.5, 5) << QRect(10, 35, 2, 5);
        QTest::newRow("1.0 wide refused") << QRectF(10, 10, 1, 5) << none;
        QTest::newRow("1.0 high refused") << QRectF(10, 10, 5, 1) << none;
        QTest::newRow("exactly 2 x 2") << QRectF(10, 10, 2, 2) << QRect(10, 38, 2, 2);
        QTest::newRow("half-pixel offsets grow") << QRectF(10.5, 10.5, 2, 2) << QRect(10, 37, 3, 3);
        QTest::newRow("past the corner is cut") << QRectF(90, 40, 50, 50) << QRect(90, 0, 10, 10);
        QTest::newRow("over the whole image") << QRectF(-10, -10, 200, 200) << QRect(0, 0, 100, 50);
        QTest::newRow("touching the top") << QRectF(0, 40, 10, 10) << QRect(0, 0, 10, 10);
        QTest::newRow("touching the bottom") << QRectF(0, 0, 10, 10) << QRect(0, 40, 10, 10);
        QTest::newRow("right of the image") << QRectF(150, 10, 20, 20) << none;
        QTest::newRow("below-left of the image") << QRectF(-30, -30, 20, 20) << none;
        QTest::newRow("touching the right edge") << QRectF(100, 10, 5, 5) << none;
        // Only 0 to 0.5 lies inside, which grows to one column, below the minimum of two. So the
        // size limit applies after cutting to the image.
        QTest::newRow("1 pixel left inside") << QRectF(-5, 10, 5.5, 5) << none;
        QTest::newRow("negative size normalised")
            << QRectF(30.7, 15.8, -20.5, -10.1) << QRect(10, 34, 21, 11);
        // Edges of this size do not fit an int, so they have to be limited to the image before any
        // conversion.
        QTest::newRow("huge but finite")
            << QRectF(-1e300, -1e300, 2e300, 2e300) << QRect(0, 0, 100, 50);
        QTest::newRow("NaN origin") << QRectF(nan, 10, 10, 10) << none;
        QTest::newRow("NaN height") << QRectF(10, 10, 10, nan) << none;
        QTest::newRow("infinite width") << QRectF(10, 10, inf, 10) << none;
        QTest::newRow("infinite origin") << QRectF(-inf, 10, 10, 10) << none;
    }

    void crop() {
        QFETCH(QRectF, rect);
        QFETCH(QRect, rows);
        const QImage image = coordinateImage();

        const std::optional<QImage> cut = Renderer::crop(image, rect);

        QCOMPARE(cut.has_value(), rows.isValid());
        if (!cut)
            return;
        QCOMPARE(cut->size(), rows.size());
        QCOMPARE(cut->pixel(0, 0), qRgb(rows.left(), rows.top(), 7));
        // QRect::right() and bottom() name the last pixel inside: 10 + 21 - 1 = 30 in the worked
        // example.
        QCOMPARE(cut->pixel(cut->width() - 1, cut->height() - 1),
                 qRgb(rows.right(), rows.bottom(), 7));
        QCOMPARE(*cut, image.copy(rows));
        QCOMPARE(cut->format(), image.format());
        QCOMPARE(cut->dotsPerMeterX(), 5669);
        QCOMPARE(cut->dotsPerMeterY(), 3780);
    }

    void cropOfNullImageIsNothing() { QVERIFY(!Renderer::crop(QImage(), QRectF(0, 0, 10, 10))); }

    void cropKeepsAlpha() {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgba(0, 0, 0, 0));
        // Red 60 stays below alpha 128, as premultiplied storage demands. Stored row 1 of 4 is y =
        // 2, the upper row of the cut, so the pixel lands at (0, 0).
        image.setPixel(1, 1, qRgba(60, 0, 0, 128));
        const std::optional<QImage> cut = Renderer::crop(image, QRectF(1, 1, 2, 2));
        QVERIFY(cut);
        QCOMPARE(cut->format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(cut->pixel(0, 0), qRgba(60, 0, 0, 128));
    }
};

QTEST_GUILESS_MAIN(CropTest)
#include "CropTest.moc"
