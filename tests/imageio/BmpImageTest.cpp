// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The plain BMP that the capture tool writes for the app: read back as it was written, by us
// without a copy and by Qt's reader alike, and every other kind of BMP left to Qt's reader.
#include "imageio/BmpImage.h"
#include "imageio/ImageLoader.h"
#include "imageio/ImageResolution.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

namespace {

QImage noise(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(size.width() * 7919 + size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

QByteArray bmpOf(const QImage& image, double dpi) {
    const std::optional<QByteArray> header = BmpImage::header(image.size(), dpi);
    if (!header)
        return {};
    QByteArray file = *header;
    for (int y = 0; y < image.height(); ++y)
        file.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    return file;
}

QImage readWithQt(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

template <typename T>
QByteArray with(QByteArray bytes, qsizetype at, T value) {
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

} // namespace

class BmpImageTest : public QObject {
    Q_OBJECT

private slots:
    void readsBackWhatItWrote_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("dpi");
        QTest::newRow("one pixel") << QSize(1, 1) << 72.0;
        QTest::newRow("odd width, 144 dpi") << QSize(37, 5) << 144.0;
        QTest::newRow("a screen's worth of rows") << QSize(640, 400) << 72.0;
    }
    void readsBackWhatItWrote() {
        QFETCH(QSize, size);
        QFETCH(double, dpi);
        const QImage image = noise(size);
        const QByteArray file = bmpOf(image, dpi);
        QCOMPARE(file.size(), BmpImage::pixelOffset + image.sizeInBytes());

        const std::optional<QImage> back = BmpImage::read(file);
        QVERIFY(back);
        QCOMPARE(back->format(), QImage::Format_RGB32);
        QCOMPARE(*back, image);
        // The pixels are those of the file's own bytes, not a copy.
        QCOMPARE(back->constBits(),
                 reinterpret_cast<const uchar*>(file.constData()) + BmpImage::pixelOffset);
        QCOMPARE(readWithQt(file), image);
        QCOMPARE(storedHorizontalDpi(file), std::optional<double>(dpi));

        const std::optional<LoadedImage> loaded = decodeImage(file, 1);
        QVERIFY(loaded);
        QCOMPARE(*loaded->image, image);
        QCOMPARE(loaded->pixelsPerPoint, dpi / 72);
    }

    // The image outlives the bytes it was read from, and a change to it leaves them alone.
    void imageKeepsItsBytes() {
        const QImage image = noise(QSize(16, 9));
        std::optional<QImage> back;
        QByteArray file = bmpOf(image, 72);
        {
            const QByteArray copy = file;
            back = BmpImage::read(copy);
        }
        file.fill('\0');
        QVERIFY(back);
        QCOMPARE(*back, image);
        QImage changed = *back;
        changed.setPixel(0, 0, 0xff123456u);
        QCOMPARE(back->pixel(0, 0), image.pixel(0, 0));
    }

    // Anything but the tool's own kind of BMP is not ours to take: Qt's reader decides.
    void leavesOtherFilesToQt_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray file = bmpOf(noise(QSize(8, 4)), 72);
        QTest::newRow("bottom-up rows") << with(file, 22, qint32(4));
        QTest::newRow("24 bits a pixel") << with(file, 28, quint16(24));
        QTest::newRow("bit masks") << with(file, 30, quint32(3));
        QTest::newRow("a palette") << with(file, 46, quint32(16));
        QTest::newRow("a later header") << with(file, 14, quint32(108));
        QTest::newRow("pixels inside the header") << with(file, 10, quint32(20));
        QTest::newRow("pixels past the end") << with(file, 10, quint32(0x7fffffff));
        QTest::newRow("one byte short") << file.chopped(1);
        QTest::newRow("width zero") << with(file, 18, qint32(0));
        QTest::newRow("height zero") << with(file, 22, qint32(0));
        QTest::newRow("no rows at all") << with(file, 22, qint32(INT_MIN));
        QByteArray translucent = file;
        translucent[BmpImage::pixelOffset + 4 * 5 + 3] = '\x7f';
        QTest::newRow("an unused byte that is not 0xff") << translucent;
        QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8) + file;
        QTest::newRow("the header alone") << file.left(54);
        QTest::newRow("empty") << QByteArray();
    }
    void leavesOtherFilesToQt() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!BmpImage::read(bytes));
    }

    // An image of unaligned rows, as a file read into an odd place would give, is copied by Qt
    // rather than taken as it is.
    void unalignedPixelsAreLeftToQt() {
        const QImage image = noise(QSize(8, 4));
        const QByteArray file = bmpOf(image, 72);
        const QByteArray shifted = QByteArray(1, 'x') + file;
        const QByteArray unaligned = QByteArray::fromRawData(shifted.constData() + 1, file.size());
        QVERIFY(!BmpImage::read(unaligned));
        const std::optional<LoadedImage> loaded = decodeImage(unaligned, 1);
        QVERIFY(loaded);
        QCOMPARE(*loaded->image, image);
    }

    void headerRefusesWhatBmpCannotHold_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fits");
        QTest::newRow("empty") << QSize(0, 10) << false;
        QTest::newRow("32767 x 32767, just under 4 GiB") << QSize(32767, 32767) << true;
        QTest::newRow("32768 x 32768, 4 GiB") << QSize(32768, 32768) << false;
    }
    void headerRefusesWhatBmpCannotHold() {
        QFETCH(QSize, size);
        QFETCH(bool, fits);
        QCOMPARE(BmpImage::header(size, 72).has_value(), fits);
    }
};

QTEST_GUILESS_MAIN(BmpImageTest)
#include "BmpImageTest.moc"
