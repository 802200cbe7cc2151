// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageEncoder.h"
#include "imageio/ImageLoader.h"

#include "ReferenceTools.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>

// JPEG files open with the pixels Qt's reader gives for them, and the verdict on a damaged file
// is the decoder's own: data that ends before the image does is refused, whatever the cut is
// closed with; stray bytes between segments, which the decoder skips, are no reason to refuse.

namespace {

using reference::fileBytes;
using reference::imageMagick;

QImage qtDecoded(const QByteArray& bytes) {
    return reference::qtRead(bytes).convertToFormat(QImage::Format_RGB32);
}

quint8 byteAt(const QByteArray& bytes, qsizetype at) {
    return quint8(bytes[at]);
}

// Where each marker segment before the first scan starts, that scan's SOS marker last.
QList<qsizetype> segmentStarts(const QByteArray& jpeg) {
    QList<qsizetype> starts;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && byteAt(jpeg, at) == 0xFF) {
        starts.append(at);
        if (byteAt(jpeg, at + 1) == 0xDA)
            break;
        at += 2 + (byteAt(jpeg, at + 2) << 8 | byteAt(jpeg, at + 3));
    }
    return starts;
}

// Whether a marker other than a restart marker starts at `at`: the end of some coded data.
bool markerStartsAt(const QByteArray& jpeg, qsizetype at) {
    if (at < 0 || at + 1 >= jpeg.size() || byteAt(jpeg, at) != 0xFF)
        return false;
    const quint8 code = byteAt(jpeg, at + 1);
    return code != 0x00 && code != 0xFF && (code < 0xD0 || code > 0xD7);
}

// Whether an end marker put at `cut` closes a shorter file that is whole: where a marker starts,
// or just inside one, whose first byte then reads as a fill byte.
bool endMarkerClosesWholeFile(const QByteArray& jpeg, qsizetype cut) {
    return markerStartsAt(jpeg, cut) || markerStartsAt(jpeg, cut - 1);
}

// A 64 × 48 photograph-like image, the same at every run.
QStringList plasma() {
    return {"-seed", "7", "-size", "64x48", "plasma:", "-quality", "85"};
}

QByteArray jpegtran(const QStringList& arguments, const QByteArray& jpeg) {
    return reference::run("jpegtran", arguments, jpeg).value_or("");
}

const QByteArray endMarker("\xFF\xD9", 2);
const QByteArray strayBytes("\x12\x34\x56", 3);

} // namespace

class JpegDecoderTest : public QObject {
    Q_OBJECT
private slots:
    // Nothing changes for a valid file: the pixels, colour space and density are Qt's reader's.
    void sameImageAsQt_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QDir corpus(PM_FUZZ_DIR "/corpus");
        for (const QString& name : corpus.entryList({"*.jpg"}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << fileBytes(corpus.filePath(name));
        const QByteArray baseline = imageMagick(plasma(), "jpg");
        const struct {
            const char* name;
            QStringList arguments;
        } kinds[] = {
            {"4:2:0", {"-sampling-factor", "2x2"}},
            {"4:2:2", {"-sampling-factor", "2x1"}},
            {"4:4:4", {"-sampling-factor", "1x1"}},
            {"grey", {"-colorspace", "Gray"}},
            {"progressive", {"-interlace", "JPEG"}},
            {"ycck", {"-colorspace", "CMYK"}},
            {"odd size, partial blocks", {"-crop", "17x9+3+5"}},
            {"one pixel", {"-crop", "1x1+30+20"}},
        };
        for (const auto& kind : kinds)
            QTest::newRow(kind.name) << imageMagick(plasma() + kind.arguments, "jpg");
        // ImageMagick writes CMYK as YCCK (Adobe transform 2); with the transform byte set to 0
        // the same data reads as plain CMYK, which libjpeg hands out unconverted.
        QByteArray cmyk = imageMagick(plasma() + QStringList{"-colorspace", "CMYK"}, "jpg");
        const qsizetype adobe = cmyk.indexOf("Adobe");
        QVERIFY(adobe > 0 && cmyk[adobe + 11] == 2);
        cmyk[adobe + 11] = 0;
        QTest::newRow("cmyk, not ycck") << cmyk;
        QTest::newRow("restart marker every row") << jpegtran({"-restart", "1"}, baseline);
        QTest::newRow("arithmetic coding") << jpegtran({"-arithmetic"}, baseline);
        // The stored pixels, not turned as the orientation says.
        QTemporaryDir dir;
        const QString rotated = dir.filePath("rotated.jpg");
        QFile file(rotated);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(baseline) == baseline.size());
        file.close();
        QVERIFY(
            reference::run("exiftool", {"-q", "-overwrite_original", "-Orientation#=6", rotated}));
        QTest::newRow("exif orientation 6") << fileBytes(rotated);
        const QImage screenshot =
            QImage(QStringLiteral(PM_TEST_FIXTURES_DIR "/desktop-640x400.png"))
                .convertToFormat(QImage::Format_RGB32);
        QVERIFY(!screenshot.isNull());
        QTest::newRow("screenshot, our encoder")
            << ImageEncoder::encode(screenshot, ImageEncoder::ImageType::jpeg, 144)
                   .value_or(QByteArray());
        QImage wideGamut = screenshot.copy(0, 0, 64, 48);
        wideGamut.setColorSpace(QColorSpace::DisplayP3);
        QByteArray withProfile;
        QBuffer buffer(&withProfile);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(wideGamut);
        QVERIFY(qtDecoded(withProfile).colorSpace() == QColorSpace::DisplayP3);
        QTest::newRow("icc profile") << withProfile;
    }

    void sameImageAsQt() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QImage expected = qtDecoded(bytes);
        QVERIFY(!expected.isNull());
        const std::optional<LoadedImage> loaded = decodeImage(bytes, 1);
        QVERIFY(loaded);
        const QImage& image = *loaded->image;
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.size(), expected.size());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, Qt gives %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(image.pixel(x, y), 8, 16)
                                         .arg(expected.pixel(x, y), 8, 16)));
            }
        }
        QCOMPARE(image.colorSpace(), expected.colorSpace());
        QCOMPARE(image.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(image.dotsPerMeterY(), expected.dotsPerMeterY());
    }

    // Cut anywhere, a file is refused; closed with an end marker after the cut, too, since the
    // decoder then meets the marker before the image data is done. A progressive file cut
    // between two scans and closed is left out: that is a whole file with fewer refinement scans,
    // which the standard allows.
    void everyCutIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray baseline = imageMagick(plasma(), "jpg");
        QTest::newRow("baseline") << baseline;
        QTest::newRow("progressive")
            << imageMagick(plasma() + QStringList{"-interlace", "JPEG"}, "jpg");
        QTest::newRow("grey") << imageMagick(plasma() + QStringList{"-colorspace", "Gray"}, "jpg");
        QTest::newRow("ycck") << imageMagick(plasma() + QStringList{"-colorspace", "CMYK"}, "jpg");
        QTest::newRow("restart marker every row") << jpegtran({"-restart", "1"}, baseline);
        QTest::newRow("restart marker every block") << jpegtran({"-restart", "1B"}, baseline);
    }

    void everyCutIsRefused() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(decodeImage(bytes, 1));
        for (qsizetype cut = 2; cut < bytes.size(); ++cut) {
            const QByteArray prefix = bytes.first(cut);
            QVERIFY2(!decodeImage(prefix, 1), qPrintable(QStringLiteral("cut at %1").arg(cut)));
            if (!endMarkerClosesWholeFile(bytes, cut))
                QVERIFY2(!decodeImage(prefix + endMarker, 1),
                         qPrintable(QStringLiteral("cut at %1, end marker added").arg(cut)));
        }
    }

    void strayBytesAreSkipped_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("at");
        const QByteArray baseline = imageMagick(plasma(), "jpg");
        const QByteArray progressive =
            imageMagick(plasma() + QStringList{"-interlace", "JPEG"}, "jpg");
        const QList<qsizetype> segments = segmentStarts(baseline);
        QVERIFY(segments.size() >= 4);
        QTest::newRow("after the first segment") << baseline << segments[1];
        QTest::newRow("before the frame header") << baseline << segments[segments.size() - 3];
        QTest::newRow("before the scan") << baseline << segments.last();
        QTest::newRow("before the end marker") << baseline << baseline.size() - 2;
        const qsizetype secondScan =
            progressive.indexOf("\xFF\xDA", segmentStarts(progressive).last() + 2);
        QVERIFY(secondScan > 0);
        QTest::newRow("between two scans") << progressive << secondScan;
    }

    void strayBytesAreSkipped() {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, at);
        QVERIFY(!bytes.isEmpty());
        const std::optional<LoadedImage> whole = decodeImage(bytes, 1);
        QVERIFY(whole);
        const std::optional<LoadedImage> withStrayBytes =
            decodeImage(QByteArray(bytes).insert(at, strayBytes), 1);
        QVERIFY(withStrayBytes);
        QVERIFY(*withStrayBytes->image == *whole->image);
    }
};

QTEST_GUILESS_MAIN(JpegDecoderTest)
#include "JpegDecoderTest.moc"
