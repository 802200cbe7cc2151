// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// How the tool writes its file for a person and for the app: the same image either way, the
// person's file near the size of Qt's own PNG, the app's for speed.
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

QImage read(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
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
        const std::optional<QByteArray> kept = encodeCapture(image, 144, CaptureFileUse::kept);
        const std::optional<QByteArray> forApp =
            encodeCapture(image, 144, CaptureFileUse::readOnceByApp);
        QVERIFY(kept && forApp);

        for (const QByteArray* bytes : {&*kept, &*forApp}) {
            const QImage back = read(*bytes);
            QCOMPARE(back, image);
            QCOMPARE(back.dotsPerMeterX(), 5669); // 144 dpi
            QCOMPARE(back.dotsPerMeterY(), 5669);
        }
        // A person's file is about as small as Qt's own; the app's is written for speed, the
        // fastest deflate level (FLG 0x01 after CMF 0x78), which makes it larger.
        const qsizetype qt = qtPngSize(image);
        QVERIFY2(kept->size() <= qt * 110 / 100,
                 qPrintable(QStringLiteral("%1 bytes, Qt %2").arg(kept->size()).arg(qt)));
        QVERIFY(forApp->contains(QByteArray("IDAT\x78\x01", 6)));
        QVERIFY(!kept->contains(QByteArray("IDAT\x78\x01", 6)));
        QVERIFY2(forApp->size() > kept->size(),
                 qPrintable(QStringLiteral("%1 / %2").arg(forApp->size()).arg(kept->size())));
    }
};

QTEST_GUILESS_MAIN(CaptureEncodingTest)
#include "CaptureEncodingTest.moc"
