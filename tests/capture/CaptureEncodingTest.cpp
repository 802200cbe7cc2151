// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// How the tool writes its file for a person and for the app: the same image either way, the
// person's file a PNG near the size of Qt's own, the app's a plain BMP.
#include "capture/CaptureEncoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>

namespace {

// Untagged, as every screenshot is.
QImage fixture(const char* name) {
    QImage image = QImage(QStringLiteral(PM_TEST_FIXTURES_DIR "/") + QLatin1String(name))
                       .convertToFormat(QImage::Format_RGB32);
    image.setColorSpace(QColorSpace());
    return image;
}

QByteArray joined(const CaptureBytes& bytes) {
    QByteArray all;
    for (const QByteArrayView& piece : bytes.pieces())
        all += piece;
    return all;
}

// Read by Qt's own reader for the format that the bytes say they are.
QImage read(const QByteArray& bytes, const QByteArray& format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.format() != format)
        return {};
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

qsizetype qtPngSize(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return buffer.data().size();
}

} // namespace

class CaptureEncodingTest : public QObject {
    Q_OBJECT

private slots:
    void useFromVariable_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("readOnceByApp");
        QTest::newRow("private") << QByteArray("private") << true;
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("other word") << QByteArray("kept") << false;
        QTest::newRow("not exactly private") << QByteArray("private ") << false;
    }
    void useFromVariable() {
        QFETCH(QByteArray, value);
        QFETCH(bool, readOnceByApp);
        QCOMPARE(captureFileUse(value) == CaptureFileUse::readOnceByApp, readOnceByApp);
    }

    void sameImageSmallOnlyForAPerson_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop") << QStringLiteral("desktop-640x400.png");
        QTest::newRow("textured") << QStringLiteral("desktop-textured-640x400.png");
    }
    void sameImageSmallOnlyForAPerson() {
        QFETCH(QString, file);
        const QImage image = fixture(file.toUtf8().constData());
        QVERIFY(!image.isNull());
        const std::optional<CaptureBytes> kept = encodeCapture(image, 144, CaptureFileUse::kept);
        const std::optional<CaptureBytes> forApp =
            encodeCapture(image, 144, CaptureFileUse::readOnceByApp);
        QVERIFY(kept && forApp);
        const QByteArray keptFile = joined(*kept);
        const QByteArray appFile = joined(*forApp);

        const QImage backFromPng = read(keptFile, "png");
        const QImage backFromBmp = read(appFile, "bmp");
        for (const QImage* back : {&backFromPng, &backFromBmp}) {
            QCOMPARE(*back, image);
            QCOMPARE(back->dotsPerMeterX(), 5669); // 144 dpi
            QCOMPARE(back->dotsPerMeterY(), 5669);
        }
        // A person's file is about as small as Qt's own; the app's holds every pixel as it is.
        const qsizetype qt = qtPngSize(image);
        QVERIFY2(keptFile.size() <= qt * 110 / 100,
                 qPrintable(QStringLiteral("%1 bytes, Qt %2").arg(keptFile.size()).arg(qt)));
        QCOMPARE(appFile.size(), 64 + image.sizeInBytes());
    }

    // An area of the screen is a view into the whole picture, its rows apart in memory: the
    // app's file has the area's rows, one after the other.
    void areaOfAWiderPicture() {
        const QImage screen = fixture("desktop-textured-640x400.png");
        const QRect area(101, 37, 203, 150);
        const QImage view(screen.constBits() + area.y() * screen.bytesPerLine() + area.x() * 4,
                          area.width(), area.height(), screen.bytesPerLine(),
                          QImage::Format_RGB32);
        const std::optional<CaptureBytes> forApp =
            encodeCapture(view, 72, CaptureFileUse::readOnceByApp);
        QVERIFY(forApp);
        QCOMPARE(read(joined(*forApp), "bmp"), screen.copy(area));
    }
};

QTEST_GUILESS_MAIN(CaptureEncodingTest)
#include "CaptureEncodingTest.moc"
