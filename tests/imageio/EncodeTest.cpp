// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageEncoder.h"
#include "imageio/PngEncoder.h"

#include "ReferenceTools.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

#include <cmath>
#include <limits>

using ImageEncoder::ImageType;

namespace {

// No format is named, so Qt picks its reader from the bytes themselves. Bytes it can't read give a
// null image, which then differs from the source in the comparisons below.
QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

// Pixel values compared as plain non-premultiplied ARGB, whatever the formats.
QImage comparable(const QImage& image) {
    // QImage's == reports images of different formats as unequal even when they show the same
    // pixels, so both sides of a comparison go through here first.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Smooth areas, hard edges and noise, so every filter gets chosen somewhere.
QImage screenshotLike(int width, int height, quint32 seed) {
    // The seed fixes the noise, so a given size and seed give the same picture on each run and a
    // failure can be repeated.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Cells are 37 by 23 pixels and one diagonal in three is noise; the rest alternates
            // between gradient and flat strips 11 pixels wide. At y = 0, x = 0 is noise, x = 40 is
            // flat (40 / 37 = 1, 40 / 11 = 3, odd) and x = 44 is gradient (44 / 11 = 4, even). An
            // image of one pixel is therefore pure noise.
            if ((x / 37 + y / 23) % 3 == 0)
                line[x] = random.generate() | 0xFF000000;
            else if ((x / 11) % 2 == 0)
                line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
            else
                line[x] = qRgb(240, 240, 245);
        }
    }
    return image;
}

// Stripes of 32 rows in turn: noise, sparse dots on a light background (text, to the deflater),
// noise again, then one flat colour, so that the encoder changes its way of matching many times
// within each band, and from the lazy matcher back to the greedy one.
QImage stripes(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Rows 0 to 31 give 0 (noise), 32 to 63 give 1 (dots), 64 to 95 give 2 (noise), 96 to 127
        // give 3 (flat), and row 128 starts again at 0.
        const int stripe = (y / 32) % 4;
        for (int x = 0; x < width; ++x) {
            if (stripe == 0 || stripe == 2)
                line[x] = random.generate() | 0xFF000000;
            else if (stripe == 1 && y % 4 == 0 && x % 11 == 0)
                line[x] = qRgb(int(random.bounded(256)), 40, 90);
            else
                line[x] = stripe == 1 ? qRgb(250, 250, 250) : qRgb(30, 30, 36);
        }
    }
    return image;
}

QImage withAlpha(QImage image, QImage::Format format) {
    // Setting alpha pixel by pixel needs a format that stores it unscaled, so the work is done in
    // ARGB32 and the wanted format is made last. Alpha runs through (7x + 3y) mod 256: 0 at the
    // top left corner, 7 beside it, 255 at (36, 1) and back to 2 at (36, 2).
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, (image.pixel(x, y) & 0x00FFFFFF) | (quint32((x * 7 + y * 3) % 256) << 24));
    // Premultiplying rounds the colours of faint pixels. That loss happens here, before the
    // encoder sees the image, so the tests can still demand an exact round trip of what this
    // returns.
    return image.convertToFormat(format);
}

// The concatenated IDAT payload, inflated with its Adler-32 checked; empty when the stream is
// not one valid zlib stream ending exactly at the end of the data.
QByteArray inflatedImageData(const QByteArray& png) {
    QByteArray stream;
    // Chunks start after the 8-byte signature, and each takes 12 bytes besides its data: length,
    // type and checksum. IHDR with its 13 bytes of data leads from offset 8 to 33. The loop ends
    // once fewer than 12 bytes remain.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    // Inflating in a single Z_FINISH call needs room for the whole output, so an image of more
    // than 64 MiB of filtered rows would come back as empty, like a broken stream. The largest one
    // checked here takes 1400 * 7201 = 10081400 bytes.
    QByteArray out(64 * 1024 * 1024, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    // Truncating and freeing come before the verdict is returned, so the inflater's memory is
    // released for a broken stream too.
    out.truncate(qsizetype(z.total_out));
    inflateEnd(&z);
    return whole ? out : QByteArray();
}

// The colour type follows the signature (8 bytes), the chunk length and type (4 + 4), width and
// height (4 + 4) and the depth (1), which puts it at offset 25. Shorter data gives -1, which
// matches no expected type.
int colourType(const QByteArray& png) {
    return png.size() > 25 ? int(uchar(png[25])) : -1;
}

// Runs an outside reader on the files and returns its standard output.
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    // A program that can't be started, or runs for over 30 seconds, gives an empty string and
    // leaves *exitCode untouched. A caller should therefore preset it to a value that means
    // failure, as outsideReadersAgree does with -1.
    if (!process.waitForFinished(30000))
        return {};
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once per
// row it added. Encoded bytes are judged from outside the encoder: by Qt's decoder, by zlib on the
// raw image data, and by command line tools for the resolution and quality fields.
class EncodeTest : public QObject {
    Q_OBJECT

private slots:
    void pngRoundTrip_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("colourType"); // 2 = RGB, 6 = RGBA
        const QImage base = screenshotLike(67, 41, 1);
        QTest::newRow("RGB32") << base << 2;
        QTest::newRow("ARGB32 translucent") << withAlpha(base, QImage::Format_ARGB32) << 6;
        QTest::newRow("ARGB32 premultiplied translucent")
            << withAlpha(base, QImage::Format_ARGB32_Premultiplied) << 6;
        // The format has an alpha channel but no pixel uses it, so three channels are expected:
        // the colour type has to follow the pixels, not the format.
        QTest::newRow("ARGB32 premultiplied opaque")
            << base.convertToFormat(QImage::Format_ARGB32_Premultiplied) << 2;
        QTest::newRow("RGB888") << base.convertToFormat(QImage::Format_RGB888) << 2;
        QTest::newRow("Grayscale8") << base.convertToFormat(QImage::Format_Grayscale8) << 2;
        // Reducing to a palette changes the colours, but that is done before encoding, so the
        // paletted image itself is the source to match. It is expected to come out as plain RGB,
        // not as a palette PNG.
        QTest::newRow("Indexed8") << base.convertToFormat(QImage::Format_Indexed8,
                                                          Qt::ThresholdDither)
                                  << 2;
        QTest::newRow("RGBA8888 translucent") << withAlpha(base, QImage::Format_RGBA8888) << 6;
        QTest::newRow("1 x 1") << screenshotLike(1, 1, 2) << 2;
        QTest::newRow("5 x 1 translucent")
            << withAlpha(screenshotLike(5, 1, 3), QImage::Format_ARGB32) << 6;
        QTest::newRow("1 x 9") << screenshotLike(1, 9, 4) << 2;
        QTest::newRow("wide and short") << screenshotLike(1001, 3, 5) << 2;
    }

    void pngRoundTrip() {
        QFETCH(QImage, image);
        QFETCH(int, colourType);

        const std::optional<QByteArray> png = ImageEncoder::encode(image, ImageType::png, 72);

        QVERIFY(png);
        // The variable that QFETCH declares hides the helper of the same name, hence the leading
        // colons.
        QCOMPARE(::colourType(*png), colourType);
        const int bytesPerPixel = colourType == 6 ? 4 : 3;
        // Each row is one filter byte and then its pixels: 67 x 41 in RGB gives 41 * (1 + 201) =
        // 8282 bytes, in RGBA 41 * (1 + 268) = 11029. A stream that doesn't inflate has size 0 and
        // fails here as well.
        QCOMPARE(inflatedImageData(*png).size(),
                 image.height() * (1 + image.width() * bytesPerPixel));
        QCOMPARE(comparable(decode(*png)), comparable(image));
    }

    // Heights around the band cut, each band primed from a first band shorter than a window,
    // rows longer than a window (the dictionary starts mid-row) and more bands than rows.
    void bandsDecodeExactly_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("parts");
        for (int height : {1, 2, 3}) {
            for (int parts : {2, 3}) {
                const QString name = QStringLiteral("%1 rows, %2 parts").arg(height).arg(parts);
                // A row of 20000 RGB pixels is 60001 bytes, well over deflate's window of 32768.
                // With one row and two or three parts there are fewer rows than parts asked for.
                QTest::newRow(qPrintable(name)) << screenshotLike(20000, height, 6) << parts;
            }
        }
        // The whole image is 30 * 151 = 4530 bytes, so whatever comes before a cut is shorter than
        // the window.
        QTest::newRow("narrow, 3 parts") << screenshotLike(50, 30, 7) << 3;
        QTest::newRow("translucent, 2 parts")
            << withAlpha(screenshotLike(300, 200, 8), QImage::Format_ARGB32_Premultiplied) << 2;
    }

    void bandsDecodeExactly() {
        QFETCH(QImage, image);
        QFETCH(int, parts);
        // PngEncoder is called directly because ImageEncoder::encode takes no number of parts.
        const std::optional<QByteArray> png = PngEncoder::encode(image, 96, parts);
        QVERIFY(png);
        // This fails if the bands don't join into one zlib stream with one checksum over all of
        // them, which separates a bad join from wrong pixels.
        QVERIFY(!inflatedImageData(*png).isEmpty());
        QCOMPARE(comparable(decode(*png)), comparable(image));
    }

    // Large enough for several bands on several threads, with a calm stretch that starts and
    // ends inside bands, where the deflater changes strategy mid-stream.
    void largeImageIsExactAndDeterministic() {
        QImage image = screenshotLike(2400, 1400, 9);
        QImage calm(2400, 600, QImage::Format_RGB32);
        calm.fill(qRgb(30, 30, 36));
        for (int y = 0; y < calm.height(); y += 40)
            for (int x = 0; x < calm.width(); ++x)
                calm.setPixel(x, y, qRgb(200, 120, 40));
        // Rows 500 to 1099 are replaced. Both images are RGB32 and 2400 pixels wide, so their rows
        // have the same length and can be copied whole; a change to the width or format of one
        // must be made to the other.
        for (int y = 0; y < calm.height(); ++y)
            std::memcpy(image.scanLine(500 + y), calm.constScanLine(y),
                        size_t(calm.bytesPerLine()));

        const std::optional<QByteArray> png = ImageEncoder::encode(image, ImageType::png, 144);

        QVERIFY(png);
        // The bytes must not depend on which thread finishes first. A failed encoding turns into
        // an empty array here and so counts as a difference.
        for (int run = 0; run < 3; ++run)
            QCOMPARE(ImageEncoder::encode(image, ImageType::png, 144).value_or(QByteArray()), *png);
        // One part must give other bytes than the automatic choice, which shows that the image
        // above really was split. If this encoding fails, value_or yields *png itself and the
        // check fails.
        QVERIFY(PngEncoder::encode(image, 144, 1).value_or(*png) != *png);
        QCOMPARE(inflatedImageData(*png).size(), 1400 * (1 + 2400 * 3));
        QCOMPARE(comparable(decode(*png)), comparable(image));
    }

    void mixedContentDecodesExactly_data() {
        QTest::addColumn<int>("parts");
        QTest::newRow("automatic") << PngEncoder::automaticParts;
        QTest::newRow("1 part") << 1;
        QTest::newRow("3 parts") << 3;
    }

    void mixedContentDecodesExactly() {
        QFETCH(int, parts);
        // 900 rows hold seven full cycles of the four stripes (896 rows) and the first 4 rows of
        // another.
        const QImage image = stripes(2000, 900, 14);
        const std::optional<QByteArray> png = PngEncoder::encode(image, 96, parts);
        QVERIFY(png);
        QCOMPARE(inflatedImageData(*png).size(), 900 * (1 + 2000 * 3));
        QCOMPARE(comparable(decode(*png)), comparable(image));
        QCOMPARE(PngEncoder::encode(image, 96, parts).value_or(QByteArray()), *png);
    }

    // Screenshots, kept small enough for a test, against Qt's writer at its default settings.
    void smallIsNearQtsOwnSize_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("parts");
        for (const char* file :
             {"desktop-640x400.png", "desktop-textured-640x400.png", "desktop-5120x24.png"}) {
            // A fixed split into 3 is measured beside the automatic choice, since each cut can
            // cost some compression.
            for (int parts : {PngEncoder::automaticParts, 3}) {
                const QString name = parts == PngEncoder::automaticParts
                                         ? QStringLiteral("%1, automatic parts").arg(file)
                                         : QStringLiteral("%1, %2 parts").arg(file).arg(parts);
                QTest::newRow(qPrintable(name)) << QString::fromLatin1(file) << parts;
            }
        }
    }

    void smallIsNearQtsOwnSize() {
        QFETCH(QString, file);
        QFETCH(int, parts);
        // Untagged, as every screenshot is.
        QImage image = QImage(QStringLiteral(PM_TEST_FIXTURES_DIR "/") + file)
                           .convertToFormat(QImage::Format_RGB32);
        // A missing or unreadable fixture loads as a null image, so it is reported here and not as
        // an encoding failure.
        QVERIFY(!image.isNull());
        // Qt's writer stores a colour space in the file when the image has one, and those bytes
        // would distort the size used as the yardstick.
        image.setColorSpace(QColorSpace());
        const std::optional<QByteArray> png = PngEncoder::encode(image, 144, parts);
        QVERIFY(png);
        QCOMPARE(comparable(decode(*png)), comparable(image));
        const qsizetype qt = reference::qtWrite(image, "png").size();
        QVERIFY(qt > 0);
        // At most 8 percent larger than Qt's file. Multiplying before the integer division keeps
        // the precision: 12345 bytes allow 1333260 / 100 = 13332.
        QVERIFY2(png->size() <= qt * 108 / 100,
                 qPrintable(QStringLiteral("%1 bytes, Qt %2").arg(png->size()).arg(qt)));
    }

    // Rows repeating every five lines of noise: only matches reaching back across the cut into
    // the first band can compress the start of the second.
    void secondBandIsPrimedWithTheFirst() {
        // Five rows of 6001 bytes are 30005, so the previous copy of a row lies just within
        // deflate's window of 32768. A wider image or a longer period would put it out of reach,
        // and the test would no longer show anything about priming.
        const QImage noise = screenshotLike(2000, 5, 10);
        QImage image(2000, 20, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), noise.constScanLine(y % 5),
                        size_t(image.bytesPerLine()));
        const std::optional<QByteArray> one = PngEncoder::encode(image, 72, 1);
        const std::optional<QByteArray> two = PngEncoder::encode(image, 72, 2);
        QVERIFY(one && two);
        // 668 of the 2000 pixels in a row are noise, so five rows hold about 10000 bytes that
        // can't be compressed. A second band without the first as its dictionary would have to
        // store them again, far more than the 1000 bytes allowed.
        QVERIFY2(two->size() < one->size() + 1000,
                 qPrintable(QStringLiteral("%1 vs %2").arg(two->size()).arg(one->size())));
        QCOMPARE(comparable(decode(*two)), comparable(image));
    }

    void jpegIsCloseToTheSource_data() {
        QTest::addColumn<QImage>("image");
        QImage gradient(160, 96, QImage::Format_RGB32);
        for (int y = 0; y < gradient.height(); ++y)
            for (int x = 0; x < gradient.width(); ++x)
                gradient.setPixel(x, y, qRgb(x, 2 * y, 255 - x));
        // Channels stay within 0 to 255 over 160 x 96 pixels (green peaks at 2 * 95 = 190), so
        // nothing wraps into a hard edge that JPEG would blur.
        QTest::newRow("RGB32") << gradient;
        QTest::newRow("RGB888") << gradient.convertToFormat(QImage::Format_RGB888);
        QTest::newRow("Grayscale8") << gradient.convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("opaque premultiplied")
            << gradient.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    void jpegIsCloseToTheSource() {
        QFETCH(QImage, image);
        const std::optional<QByteArray> jpeg = ImageEncoder::encode(image, ImageType::jpeg, 144);
        QVERIFY(jpeg);
        // The start marker must be followed at once by the APP0 segment, where JFIF keeps the
        // density.
        QVERIFY(jpeg->startsWith("\xFF\xD8\xFF\xE0"));
        const QImage decoded = comparable(decode(*jpeg));
        const QImage source = comparable(image);
        // The sizes have to agree before the loop, which reads both images at the source's
        // coordinates.
        QCOMPARE(decoded.size(), source.size());
        double error = 0;
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const QRgb a = source.pixel(x, y), b = decoded.pixel(x, y);
                error += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                         std::abs(qBlue(a) - qBlue(b));
            }
        }
        // The average difference per channel, in steps of 0 to 255. Here that is over 3 * 160 * 96
        // = 46080 samples, so single pixels may be further off than the limit of 1.5.
        const double meanError = error / (3.0 * source.width() * source.height());
        QVERIFY2(meanError < 1.5, qPrintable(QString::number(meanError)));
    }

    // Flat 16-pixel blocks, so the colours survive compression almost unchanged.
    void jpegLaysTransparencyOverWhite_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("ARGB32") << QImage::Format_ARGB32;
        QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied;
    }

    void jpegLaysTransparencyOverWhite() {
        QFETCH(QImage::Format, format);
        QImage image(48, 16, QImage::Format_ARGB32);
        for (int x = 0; x < 48; ++x) {
            for (int y = 0; y < 16; ++y) {
                // The clear block is black underneath, so an encoder that merely dropped the alpha
                // would turn it black and not white.
                const QRgb colour = x < 16   ? qRgba(0, 0, 0, 0)
                                    : x < 32 ? qRgba(255, 0, 0, 128)
                                             : qRgba(0, 0, 200, 255);
                image.setPixel(x, y, colour);
            }
        }
        const std::optional<QByteArray> jpeg =
            ImageEncoder::encode(image.convertToFormat(format), ImageType::jpeg, 72);
        QVERIFY(jpeg);
        const QImage decoded = decode(*jpeg);
        // JPEG is lossy, so each channel may be off by up to 6. The samples are taken at the
        // middle of the blocks, 8 pixels away from the neighbouring colour.
        const auto near = [](QRgb pixel, QRgb expected) {
            return std::abs(qRed(pixel) - qRed(expected)) <= 6 &&
                   std::abs(qGreen(pixel) - qGreen(expected)) <= 6 &&
                   std::abs(qBlue(pixel) - qBlue(expected)) <= 6;
        };
        QVERIFY(near(decoded.pixel(8, 8), qRgb(255, 255, 255)));
        // Red at alpha 128 over white: red stays 255, while green and blue get 255 * (255 - 128) /
        // 255 = 127.
        QVERIFY(near(decoded.pixel(24, 8), qRgb(255, 127, 127)));
        QVERIFY(near(decoded.pixel(40, 8), qRgb(0, 0, 200)));
    }

    // libjpeg refuses sides over 65500 pixels; its error must come back as nothing, and the
    // next encoding must work as usual.
    void jpegErrorIsNothing() {
        // Two rows are enough, as the width alone has to break the limit. The second call encodes
        // a piece cut from the same image, so width is the one thing that differs.
        QImage tooWide(70000, 2, QImage::Format_RGB32);
        tooWide.fill(Qt::gray);
        QVERIFY(!ImageEncoder::encode(tooWide, ImageType::jpeg, 72));
        QVERIFY(ImageEncoder::encode(tooWide.copy(0, 0, 100, 2), ImageType::jpeg, 72));
    }

    void invalidInputIsNothing_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<double>("dpi");
        const QImage valid = screenshotLike(8, 8, 11);
        // Each row has one thing wrong with it, so a failure points to the check concerned. NaN
        // needs its own row because it compares false with everything and slips past a plain test
        // for dpi <= 0.
        QTest::newRow("null image") << QImage() << 72.0;
        QTest::newRow("zero dpi") << valid << 0.0;
        QTest::newRow("negative dpi") << valid << -72.0;
        QTest::newRow("NaN dpi") << valid << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite dpi") << valid << std::numeric_limits<double>::infinity();
    }

    void invalidInputIsNothing() {
        QFETCH(QImage, image);
        QFETCH(double, dpi);
        QVERIFY(!ImageEncoder::encode(image, ImageType::png, dpi));
        QVERIFY(!ImageEncoder::encode(image, ImageType::jpeg, dpi));
    }

    // The resolution and quality as outside readers see them, for every pixels-per-point the
    // application produces.
    void outsideReadersAgree() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QList<double> pixelsPerPoint{1, 1.25, 4.0 / 3.0, 1.5, 2, 3};
        // Both lists are filled in the order of pixelsPerPoint, and the tools are expected to
        // print one line per file in the order given. The checks at the end rely on this to match
        // line i with resolution i.
        QStringList pngs, jpegs;
        const QImage image = screenshotLike(640, 420, 12);
        for (double p : pixelsPerPoint) {
            for (const ImageType type : {ImageType::png, ImageType::jpeg}) {
                const std::optional<QByteArray> bytes = ImageEncoder::encode(image, type, 72 * p);
                QVERIFY(bytes);
                const bool isPng = type == ImageType::png;
                const QString path =
                    dir.filePath(QStringLiteral("p%1.%2").arg(p).arg(isPng ? "png" : "jpg"));
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size());
                (isPng ? pngs : jpegs) << path;
            }
        }
        // A large image too, so the two-band stream is checked by pngcheck's own inflater.
        const QString large = dir.filePath(QStringLiteral("large.png"));
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            ImageEncoder::encode(screenshotLike(1600, 1000, 13), ImageType::png, 144).value());
        // The file object lives on to the end of the test, so it has to be closed here for its
        // buffered bytes to reach the disk before pngcheck reads them.
        file.close();

        int exitCode = -1;
        const QString checked = run(QStringLiteral("pngcheck"),
                                    QStringList{"-v"} + pngs + QStringList{large}, &exitCode);
        QCOMPARE(exitCode, 0);
        // One more than the list, for the large image.
        QCOMPARE(checked.count(QStringLiteral("No errors detected")), pngs.size() + 1);

        // PNGs come first and JPEGs after them, so the JPEG for resolution i is at
        // pixelsPerPoint.size() + i.
        const QStringList identified =
            run(QStringLiteral("identify"), QStringList{"-format", "%x %y %U %Q\n"} + pngs + jpegs)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList pngPhys =
            run(QStringLiteral("exiftool"),
                QStringList{"-T", "-PixelsPerUnitX", "-PixelsPerUnitY", "-PixelUnits"} + pngs)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList jfif =
            run(QStringLiteral("exiftool"),
                QStringList{"-T", "-XResolution", "-YResolution", "-ResolutionUnit"} + jpegs)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The line counts are checked before the loop indexes the lists, so a tool that is absent
        // or prints less fails here and not with an index out of range.
        QCOMPARE(identified.size(), 2 * pixelsPerPoint.size());
        QCOMPARE(pngPhys.size(), pixelsPerPoint.size());
        QCOMPARE(jfif.size(), pixelsPerPoint.size());
        for (qsizetype i = 0; i < pixelsPerPoint.size(); ++i) {
            const long dpi = std::lround(72 * pixelsPerPoint[i]);
            // PNG stores whole pixels per metre: 72 dpi is 72 / 0.0254 = 2834.6, rounded to 2835,
            // and 96 dpi becomes 3780.
            const QString ppm = QString::number(std::lround(double(dpi) / 0.0254));
            QVERIFY(
                checked.contains(QStringLiteral("%1x%1 pixels/meter (%2 dpi)").arg(ppm).arg(dpi)));
            QCOMPARE(pngPhys[i], QStringLiteral("%1\t%1\tmeters").arg(ppm));
            QCOMPARE(jfif[i], QStringLiteral("%1\t%1\tinches").arg(dpi));
            const QStringList png = identified[i].split(QLatin1Char(' '));
            QCOMPARE(png.value(2), QStringLiteral("PixelsPerCentimeter"));
            // The way back from pixels per centimetre: 28.35 * 2.54 = 72.009, which rounds to 72.
            // Rounding is needed because the stored value was itself rounded to a whole number per
            // metre.
            QCOMPARE(std::lround(png.value(0).toDouble() * 2.54), dpi);
            QCOMPARE(std::lround(png.value(1).toDouble() * 2.54), dpi);
            // JFIF can hold dots per inch directly, so the JPEG values are compared as exact text,
            // together with the quality of 92.
            QCOMPARE(identified[pixelsPerPoint.size() + i],
                     QStringLiteral("%1 %1 PixelsPerInch 92").arg(dpi));
        }
    }
};

// Runs the tests under a QCoreApplication, so they need no display; QImage and its readers work
// without one.
QTEST_GUILESS_MAIN(EncodeTest)
#include "EncodeTest.moc"
