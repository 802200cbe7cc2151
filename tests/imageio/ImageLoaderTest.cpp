// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageLoader.h"

#include "CraftedImages.h"
#include "ReferenceTools.h"

#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>

#include <sys/resource.h>

namespace {

using reference::imageMagick;

// All else stays at the recipe's defaults, so two such files differ only in the chunks passed in.
QByteArray pngWith(const QByteArray& beforeData) {
    crafted::Png recipe;
    recipe.beforeData = beforeData;
    return crafted::png(recipe);
}

QByteArray pngAtDpi(std::optional<int> dpi) {
    // Tests whether a value is present, not whether it is non-zero: 0 dpi still writes a chunk,
    // while no value writes none. Unit 1 is the metre, so 144 dpi becomes 5669.
    return pngWith(dpi ? crafted::physChunk(quint32(qRound(*dpi / 0.0254)), 1) : QByteArray());
}

QByteArray jpegAtDpi(std::optional<int> dpi) {
    // JFIF unit 1 means dots per inch. Unit 0 means that no resolution is stated and the two
    // numbers are only an aspect ratio, here 1 to 1.
    return crafted::withJfifDensity(crafted::jpeg(), dpi ? 1 : 0, quint16(dpi.value_or(1)));
}

// A grey image of one bit per pixel: cheap to build and to inflate at any size.
crafted::Png blackPng(QSize size) {
    crafted::Png recipe;
    recipe.size = size;
    recipe.colourType = 0;
    recipe.depth = 1;
    // Rows are padded to whole bytes: 65535 pixels take 8192 bytes, one pixel takes 1. A zero bit
    // is black in a greyscale PNG.
    recipe.row = QByteArray((size.width() + 7) / 8, '\0');
    return recipe;
}

long peakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // In KiB on Linux. This is a high-water mark that does not fall when memory is released, so
    // only its growth between two calls means something.
    return usage.ru_maxrss;
}

bool closeTo(QColor actual, QColor expected, int tolerance) {
    // Alpha is compared as well, so a lost alpha channel fails even when the colours match.
    // Tolerance 0 demands equality.
    return qAbs(actual.red() - expected.red()) <= tolerance &&
           qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance &&
           qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

} // namespace

// Feeds the loader files built in memory and checks what it accepts, how it scales and which pixel
// format it returns. Most inputs come from small recipes whose fields are changed one at a time;
// ImageMagick supplies the kinds that are harder to build, such as CMYK, progressive and animated
// files. A refused file shows as an empty result. Qt Test runs the slots in the order they are
// declared, which matters for the memory test: it must stay first, since a large picture decoded
// earlier would raise the peak it measures.
class ImageLoaderTest : public QObject {
    Q_OBJECT
private slots:
    // Run first, while the process's peak memory is still low. A 97-byte MNG states a frame of
    // 131077 × 2053 pixels, which its reader cannot tell before decoding: it is refused without
    // a gigabyte allocated and filled first, and the allocation limit of Qt's readers is left
    // as it was.
    void readerOfUnknownSizeAllocatesLittle() {
        const QByteArray mng = QByteArray::fromHex(
            "8a4d4e470d0a1a0a0000000d494844520002000500000805020000000195b3510e0000000274524e53"
            "00010194fdae0000001a49444154789c636000830620ec602860b800c4390e0cc70e00002b98056bd6"
            "cc63060000000049454e44ae426082");
        // The limit is shared by all image readers in the process, so a changed value left behind
        // would affect every later decoding.
        const int limitBefore = QImageReader::allocationLimit();
        const long peakBefore = peakResidentKiB();
        QVERIFY(!decodeImage(mng, 1));
        QCOMPARE(QImageReader::allocationLimit(), limitBefore);
        const long grewMiB = (peakResidentKiB() - peakBefore) / 1024;
        // At four bytes a pixel the stated frame would take about 1026 MiB, so the bound of 256
        // MiB tells clearly whether it was allocated and filled.
        QVERIFY2(grewMiB < 256, qPrintable(QString::number(grewMiB) + " MiB"));
    }

    void pixelsPerPoint_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("minPixelsPerPoint");
        QTest::addColumn<double>("pixelsPerPoint");
        struct Row {
            std::optional<int> dpi;
            double min;
            double expected;
        };
        // The result is dpi / 72 but at least the minimum: 36 dpi gives 0.5, raised to 1, and 144
        // dpi with a minimum of 3 gives 3. Without a usable density the minimum itself is the
        // result. 7200 dpi is the last value believed; 7201 counts as none.
        const Row rows[] = {
            {{}, 1, 1}, {72, 1, 1},     {96, 1, 96.0 / 72}, {144, 1, 2}, {300, 1, 300.0 / 72},
            {36, 1, 1}, {0, 1, 1},      {72, 2, 2},         {216, 2, 3}, {144, 3, 3},
            {{}, 2, 2}, {7200, 1, 100}, {7201, 1, 1}, // absurd: no resolution anyone meant
        };
        for (const Row& row : rows) {
            const QString name = QStringLiteral("%1 dpi, at least %2")
                                     .arg(row.dpi ? QString::number(*row.dpi) : "no")
                                     .arg(row.min);
            QTest::newRow(qPrintable("png " + name))
                << pngAtDpi(row.dpi) << row.min << row.expected;
            QTest::newRow(qPrintable("jpeg " + name))
                << jpegAtDpi(row.dpi) << row.min << row.expected;
        }
        // In metres 5669 would be 144 dpi and give 2. With a unit other than 1 the number has no
        // known scale, so the minimum is expected.
        QTest::newRow("png unknown unit") << pngWith(crafted::physChunk(5669, 2)) << 1.0 << 1.0;
        QTest::newRow("png unit 0") << pngWith(crafted::physChunk(5669, 0)) << 1.0 << 1.0;
        // Read as a signed 32-bit number this is -256. The minimum of 2 shows that the value is
        // dropped, not merely raised to 1.
        QTest::newRow("png negative, at least 2")
            << pngWith(crafted::physChunk(0xFFFFFF00u, 1)) << 2.0 << 2.0;
        QTest::newRow("exif negative")
            << crafted::withExif(jpegAtDpi({}),
                                 crafted::tiff(quint32(-300), 1, {}, crafted::ByteOrder::Big, 10))
            << 1.0 << 1.0;
        // The JFIF header states no resolution here, so the Exif value alone decides: 216 / 72 =
        // 3.
        QTest::newRow("exif 216 dpi")
            << crafted::withExif(jpegAtDpi({}), crafted::tiff(216)) << 1.0 << 3.0;
    }
    void pixelsPerPoint() {
        QFETCH(QByteArray, bytes);
        QFETCH(double, minPixelsPerPoint);
        QFETCH(double, pixelsPerPoint);
        const auto loaded = decodeImage(bytes, minPixelsPerPoint);
        QVERIFY(loaded && loaded->image && !loaded->image->isNull());
        // Compared with == because QCOMPARE is fuzzy for doubles. A PNG at 96 dpi stores 3780 per
        // metre, which is 96.012 dpi, so the loader has to return to the whole dpi to match. The
        // message prints 17 digits, enough to tell any two doubles apart.
        QVERIFY2(loaded->pixelsPerPoint == pixelsPerPoint,
                 qPrintable(QString::number(loaded->pixelsPerPoint, 'g', 17)));
    }

    // What the editor saves at 72 × p dpi opens again at exactly p, whatever unit the writer
    // stored the resolution in.
    void savedDensityOpensAgain_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("pixelsPerPoint");
        const std::pair<int, double> densities[] = {{72, 1},    {90, 1.25}, {96, 4.0 / 3},
                                                    {108, 1.5}, {144, 2},   {216, 3}};
        for (const QByteArray format : {"png", "jpeg", "tiff"}) {
            for (const auto& [dpi, pixelsPerPoint] : densities)
                QTest::addRow("%s %d dpi", format.constData(), dpi)
                    << format << dpi << pixelsPerPoint;
        }
        // 254 dpi is exactly 10000 dots per metre, or 100 per centimetre, so it can be stored in
        // centimetres without loss.
        QTest::newRow("jpeg in dots per cm") << QByteArray("jpeg") << 254 << 254.0 / 72;
    }
    void savedDensityOpensAgain() {
        QFETCH(QByteArray, format);
        QFETCH(int, dpi);
        QFETCH(double, pixelsPerPoint);
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // QImage keeps whole dots per metre, so the density is already rounded before it is
        // written: 90 dpi becomes 3543, which is 89.99 dpi, and must still open as exactly 1.25.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(image.dotsPerMeterX());
        const auto loaded = decodeImage(crafted::written(image, format), 1);
        QVERIFY(loaded);
        QCOMPARE(loaded->image->size(), image.size());
        QVERIFY2(loaded->pixelsPerPoint == pixelsPerPoint,
                 qPrintable(QString::number(loaded->pixelsPerPoint, 'g', 17)));
    }

    // Whatever the stored layout, the image comes out in one of the two formats painting is
    // fast with, with its colours intact.
    void paintFormats_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("tolerance");
        const auto opaque = QImage::Format_RGB32;
        const auto alpha = QImage::Format_ARGB32_Premultiplied;
        struct Row {
            const char* name;
            quint8 colourType;
            quint8 depth;
            QByteArray pixel;
            QByteArray chunks;
            QImage::Format format;
            QColor colour;
        };
        // A palette of one colour, so each pixel is the index 0.
        const QByteArray palette = crafted::pngChunk("PLTE", "\x10\x20\x30");
        // Pixels that contain zero bytes are given with their length, since a plain literal would
        // end at the first zero. PNG samples of 16 bits have their high byte first, so 80 00 is
        // expected as about 0x80.
        const Row rows[] = {
            {"rgb", 2, 8, "\x80\x40\x20", {}, opaque, QColor(0x80, 0x40, 0x20)},
            {"rgba", 6, 8, "\x80\x40\x20\x80", {}, alpha, QColor(0x80, 0x40, 0x20, 0x80)},
            {"grey", 0, 8, "\x70", {}, opaque, QColor(0x70, 0x70, 0x70)},
            {"grey and alpha", 4, 8, "\x70\x40", {}, alpha, QColor(0x70, 0x70, 0x70, 0x40)},
            {"palette", 3, 8, QByteArray(1, '\0'), palette, opaque, QColor(0x10, 0x20, 0x30)},
            {"palette with transparency", 3, 8, QByteArray(1, '\0'),
             palette + crafted::pngChunk("tRNS", "\x60"), alpha, QColor(0x10, 0x20, 0x30, 0x60)},
            {"16-bit rgb",
             2,
             16,
             QByteArray("\x80\x00\x40\x00\x20\x00", 6),
             {},
             opaque,
             QColor(0x80, 0x40, 0x20)},
            {"16-bit rgba",
             6,
             16,
             QByteArray("\x80\x00\x40\x00\x20\x00\x80\x00", 8),
             {},
             alpha,
             QColor(0x80, 0x40, 0x20, 0x80)},
            {"16-bit grey", 0, 16, QByteArray("\x70\x00", 2), {}, opaque, QColor(0x70, 0x70, 0x70)},
        };
        for (const Row& row : rows) {
            crafted::Png recipe;
            recipe.colourType = row.colourType;
            recipe.depth = row.depth;
            // One pixel repeated over the width makes the whole picture a single colour, so it
            // does not matter which pixel the test samples.
            recipe.row = row.pixel.repeated(recipe.size.width());
            recipe.beforeData = row.chunks;
            // A tolerance of 1 covers rounding in premultiplied storage: grey 112 at alpha 64 is
            // kept as 28, which converts back to 111.56.
            QTest::newRow(row.name) << crafted::png(recipe) << row.format << row.colour << 1;
        }
        QImage grey(8, 8, QImage::Format_Grayscale8);
        grey.fill(QColor(0x70, 0x70, 0x70));
        QTest::newRow("grey jpeg")
            << crafted::written(grey, "jpeg") << opaque << QColor(0x70, 0x70, 0x70) << 2;
        QTest::newRow("cmyk jpeg")
            << imageMagick({"-size", "8x8", "xc:#c02010", "-colorspace", "CMYK", "-quality", "95"},
                           "jpg")
            << opaque << QColor(0xc0, 0x20, 0x10) << 8;
        // The first frame only: red, then blue.
        QTest::newRow("animated gif")
            << imageMagick({"-delay", "10", "-size", "8x8", "xc:red", "xc:blue", "-loop", "0"},
                           "gif")
            << opaque << QColor(Qt::red) << 0;
        QTest::newRow("gif with transparency")
            << imageMagick({"-size", "8x8", "xc:none"}, "gif") << alpha << QColor(0, 0, 0, 0) << 0;
    }
    void paintFormats() {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage::Format, format);
        QFETCH(QColor, colour);
        QFETCH(int, tolerance);
        // Stops here if a sample could not be made, so that the failure is not mistaken for one of
        // the loader.
        QVERIFY(!bytes.isEmpty());
        const auto loaded = decodeImage(bytes, 1);
        QVERIFY(loaded);
        QCOMPARE(loaded->image->format(), format);
        const QColor actual = loaded->image->pixelColor(1, 1);
        QVERIFY2(closeTo(actual, colour, tolerance), qPrintable(actual.name(QColor::HexArgb)));
    }

    void unreadableBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png = pngAtDpi(144);
        const QByteArray jpeg = crafted::jpeg();
        const QByteArray progressive =
            imageMagick({"-size", "64x64", "plasma:", "-interlace", "JPEG"}, "jpg");
        const QByteArray gif = imageMagick({"-size", "64x64", "plasma:", "-colors", "32"}, "gif");
        // Without this, a missing sample would be refused like a cut one, and its rows would pass
        // while testing nothing.
        QVERIFY(!progressive.isEmpty() && !gif.isEmpty());
        QByteArray noise(4096, '\0');
        // The fixed seed gives the same 1024 words of noise on each run.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        QByteArray badImageCrc = png;
        // The four bytes before the IEND type are that chunk's length, so the fifth is the last
        // byte of the preceding chunk's CRC. Flipping one bit there leaves the image data itself
        // intact.
        badImageCrc[png.indexOf("IEND") - 5] ^= 1;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("noise") << noise;
        QTest::newRow("text") << QByteArray("this is not an image\n");
        QTest::newRow("png signature only") << png.first(8);
        // Keeps the four letters of the chunk type and eight bytes of its data.
        QTest::newRow("png cut in its data") << png.first(png.indexOf("IDAT") + 12);
        QTest::newRow("png image data checksum") << badImageCrc;
        QTest::newRow("jpeg cut in half") << jpeg.first(jpeg.size() / 2);
        // The end marker is the last two bytes, FF D9; all the image data is still there, and the
        // file is refused all the same.
        QTest::newRow("jpeg without its end marker") << jpeg.first(jpeg.size() - 2);
        QTest::newRow("progressive jpeg cut") << progressive.first(progressive.size() * 2 / 3);
        QTest::newRow("gif cut in its first frame") << gif.first(gif.size() / 2);
    }
    void unreadableBytes() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!decodeImage(bytes, 1));
    }

    // What lies beyond the first image's data does not matter; an end marker seen before the
    // image data does not make a cut file whole.
    void wholeFirstImage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        const QByteArray jpeg = crafted::jpeg();
        // Puts the bytes FF D9 inside the Exif segment. Cutting the last two bytes of the file
        // below then leaves only this false end marker, which a plain search for it would accept.
        const QByteArray endInHeader =
            crafted::withExif(jpeg, crafted::tiff(300) + QByteArray("\xFF\xD9", 2));
        const QByteArray gif = imageMagick(
            {"-delay", "10", "-size", "64x64", "plasma:", "plasma:", "-colors", "32", "-loop", "0"},
            "gif");
        QTest::newRow("jpeg with bytes after its end") << jpeg + QByteArray(100, 'x') << true;
        QTest::newRow("jpeg cut, end marker in its header")
            << endInHeader.first(endInHeader.size() - 2) << false;
        // Both frames are of equal size and noisy, so the last 50 bytes belong to the second; the
        // first is still whole.
        QTest::newRow("gif cut in its second frame") << gif.first(gif.size() - 50) << true;
    }
    void wholeFirstImage() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(bool(decodeImage(bytes, 1)), opens);
    }

    // Up to 16384 × 16384 opens, no side beyond 65535; a header stating more is refused before
    // anything is decoded.
    void sizeBound_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("opens");
        QTest::newRow("65535 wide") << QSize(65535, 1) << true;
        QTest::newRow("65536 wide") << QSize(65536, 1) << false;
        QTest::newRow("65536 high") << QSize(1, 65536) << false;
        // Exactly 2^28 = 268,435,456 pixels; one more row of 16384 in the next case goes over the
        // bound.
        QTest::newRow("16384 by 16384") << QSize(16384, 16384) << true;
        QTest::newRow("16384 by 16385") << QSize(16384, 16385) << false;
    }
    void sizeBound() {
        QFETCH(QSize, size);
        QFETCH(bool, opens);
        const auto loaded = decodeImage(crafted::png(blackPng(size)), 1);
        QCOMPARE(bool(loaded), opens);
        if (opens) {
            QCOMPARE(loaded->image->size(), size);
            // The last pixel of the last row, so a picture decoded only in part or left unfilled
            // at the end can be noticed.
            QCOMPARE(loaded->image->pixel(size.width() - 1, size.height() - 1), qRgb(0, 0, 0));
        }
    }

    // The header claims 10^10 pixels while the file holds four rows: refused from the header.
    void headerClaimingHugeSizeIsRefused() {
        crafted::Png recipe = blackPng(QSize(100000, 100000));
        // Four rows of 12500 bytes are all that gets built, so the test stays cheap although the
        // header states 100000 rows.
        recipe.rowsStored = 4;
        QVERIFY(!decodeImage(crafted::png(recipe), 1));
    }
};

QTEST_GUILESS_MAIN(ImageLoaderTest)
#include "ImageLoaderTest.moc"
