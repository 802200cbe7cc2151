// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/PngDecoder.h"
#include "imageio/ImageEncoder.h"
#include "imageio/ImageLoader.h"

#include "CraftedImages.h"
#include "ReferenceTools.h"

#include <QColorSpace>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

namespace {

using Outcome = PngDecoding::Outcome;

// What the loader gave before the fast path: Qt's reader, then the paint format.
QImage qtDecoded(const QByteArray& bytes) {
    // Only ARGB32 is converted; an image read in another format keeps it, so an opaque file stays
    // RGB32 and the tests can compare formats as well as pixels.
    QImage image = reference::qtRead(bytes);
    if (image.format() == QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Pixels that exercise every branch of the predictors: noise with every alpha, flat runs and
// gradients, as screenshots have.
QByteArray rawPixels(int width, int height, int channels, quint32 seed) {
    // The fixed seed gives the same bytes on each run, so a failing row can be repeated.
    QRandomGenerator random(seed);
    QByteArray raw(qsizetype(width) * height * channels, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * channels; ++x) {
            // Cells five pixels wide and three rows high, shifted by one cell every three rows.
            // With 3 channels, bytes 0 to 14 of row 0 are noise, 15 to 29 are flat and 30 to 44 a
            // gradient; in row 3 the flat cell comes first. Rows therefore meet other kinds of
            // content above them as well as beside them.
            const int region = (x / (5 * channels) + y / 3) % 3;
            // Here x counts bytes, not pixels, and the sum wraps at 256 when it is stored as a
            // char.
            const int value = region == 0 ? int(random.bounded(256)) : region == 1 ? 200 : x + y;
            raw[qsizetype(y) * width * channels + x] = char(value);
        }
    }
    if (channels == 4) {
        // Some fully transparent and fully opaque pixels among the partial ones.
        for (qsizetype i = 3; i < raw.size(); i += 4 * 7)
            raw[i] = char(i % 2 ? 0 : 255);
    }
    return raw;
}

// a is the sample to the left, b the one above, c the one above left. Ties go to a, then b, then
// c, and a decoder must break them the same way. With a = 12, b = 6, c = 10, p is 8 and the
// distances are 4, 2 and 2: b wins over c, so the prediction is 6 and not 10.
int paethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = qAbs(p - a), pb = qAbs(p - b), pc = qAbs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG of `raw` in which row y is filtered with filters[y % filters.size()], every step done by
// hand: no writer chooses AVERAGE or NONE for us.
QByteArray filteredPng(const QByteArray& raw, int width, int channels, const QList<int>& filters) {
    // Samples are one byte, so `channels` is also the distance in bytes between neighbouring
    // pixels. `raw` has to hold whole rows, because the height is worked out from its size.
    const qsizetype rowBytes = qsizetype(width) * channels;
    const int height = int(raw.size() / rowBytes);
    QByteArray scanlines;
    for (int y = 0; y < height; ++y) {
        const int filter = filters[y % filters.size()];
        // Each scanline starts with its filter type, which makes it one byte longer than the row
        // of pixels.
        scanlines += char(filter);
        for (qsizetype i = 0; i < rowBytes; ++i) {
            const auto at = [&](int row, qsizetype column) {
                // Neighbours outside the image count as 0, as PNG prescribes. The others come from
                // `raw`, not from `scanlines`: predictions are made from unfiltered samples, which
                // the decoder has already restored when it needs them.
                return row < 0 || column < 0 ? 0 : quint8(raw[row * rowBytes + column]);
            };
            const int a = at(y, i - channels), b = at(y - 1, i), c = at(y - 1, i - channels);
            // The average is taken in int, so the sum does not wrap: 200 and 100 give 150. An
            // unknown type such as 5 predicts 0, which stores the samples unchanged under a type
            // byte that no decoder knows; damagedRefused_data needs that.
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? paethPredictor(a, b, c)
                                                : 0;
            // The difference is kept modulo 256. A sample of 5 predicted as 200 gives -195, stored
            // as 61; the decoder adds 200, gets 261 and keeps 5.
            scanlines += char(at(y, i) - predicted);
        }
    }
    QByteArray compressed(qsizetype(compressBound(uLong(scanlines.size()))), '\0');
    // Capacity on the way in, the length really written on the way out. compressBound covers the
    // worst case, so the buffer is cut to size afterwards.
    uLongf size = uLongf(compressed.size());
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
              reinterpret_cast<const Bytef*>(scanlines.constData()), uLong(scanlines.size()), 6);
    compressed.resize(qsizetype(size));
    // The 13 bytes of IHDR: width, height, 8 bits a sample, colour type 6 for RGBA or 2 for RGB,
    // then zeros for compression method, filter method and no interlacing.
    const QByteArray header = crafted::bigEndian32(quint32(width)) +
                              crafted::bigEndian32(quint32(height)) + char(8) +
                              char(channels == 4 ? 6 : 2) + QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + crafted::pngChunk("IHDR", header) +
           crafted::pngChunk("IDAT", compressed) + crafted::pngChunk("IEND", {});
}

QImage screenshotLike(int width, int height, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QByteArray raw = rawPixels(width, height, 4, 7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto byte = [&](int i) {
                return quint8(raw[(qsizetype(y) * width + x) * 4 + i]);
            };
            // RGB32 expects its unused byte to be 0xff, so 255 replaces the generated alpha when
            // none is wanted. The colours are the same either way.
            line[x] = qRgba(byte(0), byte(1), byte(2), alpha ? byte(3) : 255);
        }
    }
    return image;
}

// Crops of real screenshots, written by ImageMagick through libpng: its filter choices, not ours.
QByteArray fixtureBytes(const char* name) {
    return reference::fileBytes(QStringLiteral(PM_TEST_FIXTURES_DIR "/") + QLatin1String(name));
}

// The offset of the first chunk of `type`.
qsizetype chunkOffset(const QByteArray& png, const char* type) {
    // A chunk starts with its four length bytes, just before the type. The type must occur in
    // `png`, and its first occurrence is taken.
    return png.indexOf(type) - 4;
}

// `index` counts from the start of the chunk's data, after 4 bytes of length and 4 of type. In
// IHDR, 0 to 3 are the width, 8 the depth, 9 the colour type, 10 the compression and 12 the
// interlacing.
QByteArray withChunkDataByte(QByteArray png, const char* type, int index, char value) {
    const qsizetype at = chunkOffset(png, type);
    png[at + 8 + index] = value;
    // A correct checksum, so that only the value is wrong.
    const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
    // The data keeps its length, so the rebuilt chunk covers exactly the old one and the chunks
    // after it stay in place.
    const QByteArray rebuilt = crafted::pngChunk(type, png.mid(at + 8, length));
    return png.replace(at, rebuilt.size(), rebuilt);
}

} // namespace

// Holds decodePng to Qt's reader and then checks what decodeImage makes of the same bytes. A
// decoded outcome must give Qt's image, notHandled leaves the answer to the loader's other
// decoders, and refused must leave the loader with nothing. The rows are built in memory, apart
// from a few fixture files.
class PngDecoderTest : public QObject {
    Q_OBJECT
private slots:
    void sameImageAsQt_data() {
        QTest::addColumn<QByteArray>("bytes");
        for (int channels : {3, 4}) {
            const QString kind = channels == 4 ? "rgba" : "rgb";
            const QByteArray raw = rawPixels(37, 21, channels, 11);
            QTest::newRow(qPrintable(kind + " every filter in turn"))
                << filteredPng(raw, 37, channels, {0, 1, 2, 3, 4});
            // Runs of PAETH rows, decoded two at a time, with an odd row left over.
            QTest::newRow(qPrintable(kind + " paeth runs"))
                << filteredPng(raw, 37, channels, {4, 4, 4, 1, 4, 4, 3});
            for (int filter = 0; filter <= 4; ++filter) {
                QTest::newRow(qPrintable(kind + " only filter " + QString::number(filter)))
                    << filteredPng(raw, 37, channels, {filter});
                // Without a pixel to the left, a and c are 0 throughout, so PAETH predicts b just
                // as filter 2 does.
                QTest::newRow(qPrintable(kind + " one column, filter " + QString::number(filter)))
                    << filteredPng(rawPixels(1, 9, channels, 3), 1, channels, {filter});
            }
            QTest::newRow(qPrintable(kind + " one pixel"))
                << filteredPng(rawPixels(1, 1, channels, 5), 1, channels, {4});
            const QImage image = screenshotLike(301, 77, channels == 4);
            // Should encoding fail, the empty array makes Qt's image null and the test stops at
            // its first check.
            QTest::newRow(qPrintable(kind + " our encoder"))
                << ImageEncoder::encode(image, ImageEncoder::ImageType::png, 144)
                       .value_or(QByteArray());
            QTest::newRow(qPrintable(kind + " Qt's writer")) << crafted::written(image, "png");
        }
        // The format has an alpha channel though every pixel is opaque; the decoded format must
        // still be the one Qt's reader leads to.
        QImage opaqueArgb = screenshotLike(64, 40, false).convertToFormat(QImage::Format_ARGB32);
        QTest::newRow("rgba all opaque") << crafted::written(opaqueArgb, "png");
        for (const char* name :
             {"desktop-640x400.png", "desktop-textured-640x400.png", "desktop-5120x24.png"})
            QTest::newRow(name) << fixtureBytes(name);
    }

    void sameImageAsQt() {
        QFETCH(QByteArray, bytes);
        const QImage expected = qtDecoded(bytes);
        QVERIFY(!expected.isNull());
        const PngDecoding decoded = decodePng(bytes);
        // Outcome, format and size come before the pixels because QCOMPARE prints both values,
        // while a failed image comparison says only that something differs.
        QCOMPARE(decoded.outcome, Outcome::decoded);
        QCOMPARE(decoded.image.format(), expected.format());
        QCOMPARE(decoded.image.size(), expected.size());
        QVERIFY(decoded.image == expected);
        QCOMPARE(decoded.image.colorSpace(), expected.colorSpace());
        // Image equality does not take in the resolution, so it is compared separately.
        QCOMPARE(decoded.image.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(decoded.image.dotsPerMeterY(), expected.dotsPerMeterY());
        // And through the loader, which must now take the fast path.
        const std::optional<LoadedImage> loaded = decodeImage(bytes, 1);
        QVERIFY(loaded);
        QVERIFY(*loaded->image == expected);
    }

    void metadataAsQt_data() {
        QTest::addColumn<QByteArray>("chunks");
        QTest::newRow("none") << QByteArray();
        // 5669 dots a metre are 144 dots an inch: 5669 * 0.0254 = 143.99. Unit 0 in the next row
        // gives only the pixel's proportions.
        QTest::newRow("pHYs in metres") << crafted::physChunk(5669, 1);
        QTest::newRow("pHYs without unit") << crafted::physChunk(5669, 0);
        QTest::newRow("sRGB") << crafted::pngChunk("sRGB", QByteArray(1, '\0'));
        // gAMA holds the exponent times 100000: 1 / 2.2 gives 45455.
        QTest::newRow("gAMA") << crafted::pngChunk("gAMA", crafted::bigEndian32(45455));
        // The length is passed because a zero byte separates keyword and text; without it the
        // array would end at the keyword.
        QTest::newRow("tEXt") << crafted::pngChunk("tEXt", QByteArray("Software\0pm", 11));
        // The lower-case first letter marks a chunk as ancillary, so a decoder that does not know
        // it may skip it.
        QTest::newRow("unknown ancillary") << crafted::pngChunk("zzZz", "abc");
        QTest::newRow("ancillary, broken checksum")
            << crafted::pngChunk("tEXt", QByteArray("Title\0x", 7)).chopped(1) + 'x';
    }

    void metadataAsQt() {
        QFETCH(QByteArray, chunks);
        crafted::Png recipe;
        recipe.size = QSize(3, 2);
        recipe.row = QByteArray("\x10\x20\x30\x40\x50\x60\x70\x80\x90", 9);
        recipe.beforeData = chunks;
        const QByteArray bytes = crafted::png(recipe);
        const QImage expected = qtDecoded(bytes);
        const PngDecoding decoded = decodePng(bytes);
        // Any of these rows may be passed on, but none may be refused, and a decoded image must
        // carry the metadata Qt reads.
        if (decoded.outcome != Outcome::decoded) {
            // Left to Qt, which then speaks for the loader.
            QCOMPARE(decoded.outcome, Outcome::notHandled);
            return;
        }
        QVERIFY(decoded.image == expected);
        QCOMPARE(decoded.image.colorSpace(), expected.colorSpace());
        QCOMPARE(decoded.image.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(decoded.image.textKeys(), expected.textKeys());
        QCOMPARE(decoded.image.text(), expected.text());
    }

    // Damaged files: never an image from the fast path, and the loader refuses them as before.
    void damagedRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = filteredPng(rawPixels(40, 30, 3, 2), 40, 3, {4, 1, 2});
        const qsizetype idat = chunkOffset(good, "IDAT");
        const quint32 idatLength = qFromBigEndian<quint32>(good.constData() + idat);
        // The cuts fall after the signature, inside IHDR, inside the type of IDAT, halfway through
        // the image data and one byte before its end, where only the last byte of the zlib
        // checksum is lost from the data.
        for (qsizetype end : {qsizetype(8), qsizetype(20), idat + 6, idat + 8 + idatLength / 2,
                              idat + 8 + idatLength - 1})
            QTest::newRow(qPrintable(QString("truncated at %1").arg(end))) << good.left(end);
        QByteArray garbage = QByteArray(idatLength, '\x5a');
        // 78 9c is a valid zlib header, so decompression gets past it and has to fail on the data
        // behind it.
        garbage[0] = '\x78';
        garbage[1] = '\x9c';
        QTest::newRow("garbage image data")
            << good.left(idat) + crafted::pngChunk("IDAT", garbage) + crafted::pngChunk("IEND", {});
        QByteArray flipped = good;
        // Unlike withChunkDataByte, this leaves the stored checksum as it was.
        flipped[idat + 8 + idatLength / 2] = char(~flipped[idat + 8 + idatLength / 2]);
        QTest::newRow("image data checksum wrong") << flipped;
        crafted::Png shortRecipe;
        shortRecipe.size = QSize(2, 5);
        shortRecipe.rowsStored = 4;
        QTest::newRow("one row missing") << crafted::png(shortRecipe);
        QTest::newRow("bad filter type") << filteredPng(rawPixels(5, 3, 3, 1), 5, 3, {5});
        QTest::newRow("depth 7") << withChunkDataByte(good, "IHDR", 8, 7);
        QTest::newRow("colour type 5") << withChunkDataByte(good, "IHDR", 9, 5);
        QTest::newRow("compression 1") << withChunkDataByte(good, "IHDR", 10, 1);
        QTest::newRow("interlace 2") << withChunkDataByte(good, "IHDR", 12, 2);
        // Byte 3 is the lowest of the width; the three above it are already 0 for a width of 40.
        QTest::newRow("width 0") << withChunkDataByte(good, "IHDR", 3, 0);
    }

    void damagedRefused() {
        QFETCH(QByteArray, bytes);
        QVERIFY(decodePng(bytes).outcome != Outcome::decoded);
        QVERIFY(!decodeImage(bytes, 1));
    }

    // More data than the image holds is not the fast path's to judge: the loader answers as Qt
    // does.
    void extraDataLeftToQt() {
        crafted::Png recipe;
        recipe.size = QSize(2, 4);
        recipe.rowsStored = 6;
        const QByteArray bytes = crafted::png(recipe);
        QCOMPARE(decodePng(bytes).outcome, Outcome::notHandled);
        const std::optional<LoadedImage> loaded = decodeImage(bytes, 1);
        const QImage expected = qtDecoded(bytes);
        QCOMPARE(bool(loaded), !expected.isNull());
        if (loaded)
            QVERIFY(*loaded->image == expected);
    }

    void hugeSizesRefusedAtOnce_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("colourType");
        QTest::newRow("16385 square") << QSize(16385, 16385) << 2;
        // Only 65536 pixels in all, so the width alone must lead to the refusal.
        QTest::newRow("wider than any screen") << QSize(65536, 1) << 6;
        QTest::newRow("2^31 - 1 high") << QSize(1, 0x7fffffff) << 2;
        // Grey of an ordinary size is notHandled in otherKindsAsQt; here it must be refused, so
        // the size has to be judged before the kind is passed on.
        QTest::newRow("grey, too big") << QSize(20000, 20000) << 0;
    }

    void hugeSizesRefusedAtOnce() {
        QFETCH(QSize, size);
        QFETCH(int, colourType);
        crafted::Png recipe;
        recipe.size = size;
        recipe.colourType = quint8(colourType);
        recipe.rowsStored = 0; // a header that lies: nothing behind it
        const QByteArray bytes = crafted::png(recipe);
        QElapsedTimer timer;
        // The limit covers both calls. At four bytes a pixel, 20000 by 20000 would take 1.6 GB,
        // which could not be filled in that time.
        timer.start();
        QCOMPARE(decodePng(bytes).outcome, Outcome::refused);
        QVERIFY(!decodeImage(bytes, 1));
        QVERIFY2(timer.elapsed() < 50, "refused only after work proportional to the size");
    }

    // Kinds the fast path leaves alone open through the loader's other decoders, to the image
    // Qt's reader gives where it reads them right.
    void otherKindsAsQt_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QImage image = screenshotLike(33, 17, false);
        QTest::newRow("palette") << crafted::written(image.convertToFormat(QImage::Format_Indexed8),
                                                     "png");
        QTest::newRow("grey") << crafted::written(image.convertToFormat(QImage::Format_Grayscale8),
                                                  "png");
        QTest::newRow("16-bit") << crafted::written(image.convertToFormat(QImage::Format_RGBA64),
                                                    "png");
        // Adam7 stores a single pixel as a plain scanline would.
        QTest::newRow("interlaced") << withChunkDataByte(
            crafted::png(crafted::Png{QSize(1, 1), 2, 8, QByteArray(3, '\x40'), -1, {}, {}}),
            "IHDR", 12, 1);
        // Nine pixels take two bytes a row: a5 holds the first eight, and the ninth is the top bit
        // of 80.
        QTest::newRow("grey 1-bit")
            << crafted::png(crafted::Png{QSize(9, 3), 0, 1, "\xa5\x80", -1, {}, {}});
        // tRNS names the transparent colour in 16 bits a channel. 0080 matches the 80 of every
        // stored sample, so all four pixels become transparent.
        QTest::newRow("rgb with tRNS") << crafted::png(
            crafted::Png{QSize(2, 2),
                         2,
                         8,
                         QByteArray(6, '\x80'),
                         -1,
                         crafted::pngChunk("tRNS", QByteArray("\0\x80\0\x80\0\x80", 6)),
                         {}});
        // Not a PNG at all, which must count as notHandled: a refusal would keep the loader from
        // trying its other decoders.
        QTest::newRow("jpeg") << crafted::jpeg();
    }

    void otherKindsAsQt() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(decodePng(bytes).outcome, Outcome::notHandled);
        const QImage expected = qtDecoded(bytes);
        QVERIFY(!expected.isNull());
        const std::optional<LoadedImage> loaded = decodeImage(bytes, 1);
        QVERIFY(loaded);
        QCOMPARE(loaded->image->size(), expected.size());
        // The loader may choose another format than Qt, so Qt's image is converted to the loader's
        // before the top left pixels are compared.
        QCOMPARE(loaded->image->pixel(0, 0),
                 expected.convertToFormat(loaded->image->format()).pixel(0, 0));
    }
};

QTEST_GUILESS_MAIN(PngDecoderTest)
#include "PngDecoderTest.moc"
