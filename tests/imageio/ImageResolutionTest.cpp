// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageResolution.h"

#include "CraftedImages.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using Dpi = std::optional<double>;

namespace {

// Puts raw chunk bytes on either side of the image data, so a row can test both what a chunk holds
// and where it stands.
QByteArray pngWith(const QByteArray& beforeData, const QByteArray& afterData = {}) {
    crafted::Png recipe;
    recipe.beforeData = beforeData;
    recipe.afterData = afterData;
    return crafted::png(recipe);
}

// The JFIF density is set to unit 0, which by itself gives no resolution, so whatever a row gets
// back comes from the Exif block.
QByteArray jpegWithExif(const QByteArray& tiff) {
    return crafted::withExif(crafted::withJfifDensity(crafted::jpeg(), 0, 1), tiff);
}

// Presence is compared first, so neither optional is read while empty. QCOMPARE allows doubles a
// tiny relative error, which 76.2 needs. A failure returns from this helper only, so callers make
// it their last step.
void compareDpi(Dpi actual, Dpi expected) {
    QCOMPARE(actual.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*actual, *expected);
}

} // namespace

// Qt Test runs each slot once for every row of its _data partner. An empty Dpi means that the file
// states no usable resolution, which is a different answer from a stored 0.
class ImageResolutionTest : public QObject {
    Q_OBJECT
private slots:
    void png_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Dpi>("dpi");
        using crafted::physChunk;
        const QByteArray bigChunk = crafted::pngChunk("tEXt", QByteArray(70000, 'x'));
        QTest::newRow("no pHYs") << pngWith({}) << Dpi();
        // Dots per metre times 0.0254 gives dpi: 2835 is 72.009 and must come back as exactly 72.
        QTest::newRow("72 dpi") << pngWith(physChunk(2835, 1)) << Dpi(72);
        QTest::newRow("96 dpi") << pngWith(physChunk(3780, 1)) << Dpi(96);
        // 3779 is 95.987 dpi, the result of cutting 3779.5 down instead of rounding it, and still
        // counts as 96.
        QTest::newRow("96 dpi, truncating writer") << pngWith(physChunk(3779, 1)) << Dpi(96);
        QTest::newRow("144 dpi") << pngWith(physChunk(5669, 1)) << Dpi(144);
        QTest::newRow("300 dpi") << pngWith(physChunk(11811, 1)) << Dpi(300);
        // 3000 is 76.2 dpi, too far from a whole number to be rounded.
        QTest::newRow("not near a whole dpi") << pngWith(physChunk(3000, 1)) << Dpi(76.2);
        QTest::newRow("zero") << pngWith(physChunk(0, 1)) << Dpi(0);
        QTest::newRow("unit 0 is an aspect ratio") << pngWith(physChunk(2835, 0)) << Dpi();
        QTest::newRow("unknown unit") << pngWith(physChunk(2835, 2)) << Dpi();
        // The 70000 bytes exceed 64 KiB, so the search has to step over a chunk of that size to
        // reach pHYs.
        QTest::newRow("after a large chunk") << pngWith(bigChunk + physChunk(5669, 1)) << Dpi(144);
        QTest::newRow("after the image data") << pngWith({}, physChunk(5669, 1)) << Dpi();
        QByteArray badCrc = physChunk(5669, 1);
        // The last four bytes of a chunk are its checksum; flipping one bit there leaves the
        // stored 5669 intact but no longer vouched for.
        badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 1);
        QTest::newRow("bad checksum") << pngWith(badCrc) << Dpi();
        // The search goes on after a rejected pHYs: the answer is 72 from the second chunk, not
        // 144 from the first.
        QTest::newRow("good one after bad checksum")
            << pngWith(badCrc + physChunk(2835, 1)) << Dpi(72);
        // mid(8, 8) skips the length and type and takes eight of the nine data bytes, losing the
        // unit byte at the end.
        QTest::newRow("eight bytes long")
            << pngWith(crafted::pngChunk("pHYs", physChunk(5669, 1).mid(8, 8))) << Dpi();
        // The claimed length swallows the pHYs behind it, which therefore must not be found. Added
        // to the chunk's position, it also passes the largest signed 32-bit number.
        QTest::newRow("chunk longer than the file")
            << pngWith(crafted::bigEndian32(0x7FFFFFF0) + "tEXt" + physChunk(5669, 1)) << Dpi();
    }
    void png() {
        QFETCH(QByteArray, bytes);
        QFETCH(Dpi, dpi);
        compareDpi(storedHorizontalDpi(bytes), dpi);
    }

    // PNG limits the field to 2^31 - 1; larger numbers are no resolution anyone meant.
    void pngPerMetreAbove31BitsIsNegative() {
        // 0x80000000 read as a signed 32-bit number is -2147483648. Only the sign is pinned, but a
        // value must be present.
        const Dpi dpi = storedHorizontalDpi(pngWith(crafted::physChunk(0x80000000u, 1)));
        QVERIFY(dpi && *dpi < 0);
    }

    void jpeg_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Dpi>("dpi");
        using crafted::tiff;
        using crafted::withJfifDensity;
        constexpr auto big = crafted::ByteOrder::Big;
        constexpr auto little = crafted::ByteOrder::Little;
        const QByteArray jpeg = crafted::jpeg();
        QTest::newRow("jfif units 0") << withJfifDensity(jpeg, 0, 1) << Dpi();
        QTest::newRow("jfif 96 dpi") << withJfifDensity(jpeg, 1, 96) << Dpi(96);
        QTest::newRow("jfif 0 dpi") << withJfifDensity(jpeg, 1, 0) << Dpi(0);
        // Per centimetre the factor is 2.54, and the result is rounded to a whole dpi: 215.9
        // becomes 216, and below 71.12 becomes 71.
        QTest::newRow("jfif 85 per cm") << withJfifDensity(jpeg, 2, 85) << Dpi(216);
        QTest::newRow("jfif 100 per cm") << withJfifDensity(jpeg, 2, 100) << Dpi(254);
        QTest::newRow("jfif 28 per cm") << withJfifDensity(jpeg, 2, 28) << Dpi(71);
        QTest::newRow("jfif unknown unit") << withJfifDensity(jpeg, 3, 96) << Dpi();
        QTest::newRow("exif big-endian") << jpegWithExif(tiff(300)) << Dpi(300);
        QTest::newRow("exif little-endian") << jpegWithExif(tiff(300, 1, {}, little)) << Dpi(300);
        QTest::newRow("exif inches") << jpegWithExif(tiff(300, 1, 2)) << Dpi(300);
        // 118 per cm is 299.72 dpi, further from a whole number than the PNG row's 76.2, yet it is
        // rounded to 300.
        QTest::newRow("exif 118 per cm") << jpegWithExif(tiff(118, 1, 3)) << Dpi(300);
        QTest::newRow("exif no unit") << jpegWithExif(tiff(300, 1, 1)) << Dpi();
        // 1445/10 in inches keeps its half; the rounding of centimetre values does not apply here.
        QTest::newRow("exif fraction") << jpegWithExif(tiff(1445, 10)) << Dpi(144.5);
        QTest::newRow("exif zero denominator") << jpegWithExif(tiff(300, 0)) << Dpi();
        // Type 10 is TIFF's signed rational. Read as unsigned, the same bits would be 4294967224.
        QTest::newRow("exif signed negative")
            << jpegWithExif(tiff(quint32(-72), 1, {}, big, 10)) << Dpi(-72);
        QTest::newRow("exif without jfif") << crafted::withExif(jpeg, tiff(144), false) << Dpi(144);
        QTest::newRow("jfif density wins over exif")
            << crafted::withExif(withJfifDensity(jpeg, 1, 144), tiff(300)) << Dpi(144);
        QByteArray badOffset = tiff(300);
        // Bytes 4 to 7 of a TIFF block hold the directory's offset; in big-endian order byte 7 is
        // the lowest, so this moves the directory to 240 or beyond.
        badOffset[7] = char(0xF0);
        QTest::newRow("exif directory past the end")
            << crafted::withExif(withJfifDensity(jpeg, 0, 1), badOffset) << Dpi();
        QByteArray manyEntries = tiff(300);
        // Byte 9 is the low byte of the big-endian entry count. 0x40 declares at least 64 entries
        // of 12 bytes, more than the block holds, so the 300 still in it is not reported.
        manyEntries[9] = char(0x40);
        QTest::newRow("exif entries past the end")
            << crafted::withExif(withJfifDensity(jpeg, 0, 1), manyEntries) << Dpi();
    }
    void jpeg() {
        QFETCH(QByteArray, bytes);
        QFETCH(Dpi, dpi);
        // Empty input gives no resolution, so without this check a file that failed to build would
        // pass each row that expects none.
        QVERIFY(!bytes.isEmpty());
        compareDpi(storedHorizontalDpi(bytes), dpi);
    }

    void otherFormats_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Dpi>("dpi");
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // 5669 per metre is 143.99 dpi, hence the 144 expected from the formats that store it.
        image.setDotsPerMeterX(5669);
        image.setDotsPerMeterY(5669);
        QTest::newRow("tiff") << crafted::written(image, "tiff") << Dpi(144);
        QTest::newRow("gif") << crafted::written(image, "gif") << Dpi();
        const QByteArray bmp = crafted::written(image, "bmp");
        QTest::newRow("bmp") << bmp << Dpi(144);
        // Pixels per metre at offset 38 of the file (BITMAPINFOHEADER).
        const auto bmpPerMetre = [&bmp](qint32 perMetre) {
            // Changes a copy, so the rows that follow still start from the untouched file.
            QByteArray changed = bmp;
            qToLittleEndian(perMetre, changed.data() + 38);
            return changed;
        };
        QTest::newRow("bmp 96 dpi, truncating writer") << bmpPerMetre(3779) << Dpi(96);
        // A zero in BMP means that no resolution is given, whereas zero in PNG or JFIF comes back
        // as 0.
        QTest::newRow("bmp without resolution") << bmpPerMetre(0) << Dpi();
        QByteArray os2 = bmp;
        // The header's size field, at offset 14, decides the layout. The 5669 is still at offset
        // 38 but must not be read as a resolution.
        qToLittleEndian(quint32(12), os2.data() + 14); // BITMAPCOREHEADER: no resolution field
        QTest::newRow("bmp with the OS/2 header") << os2 << Dpi();
        // The field takes bytes 38 to 41, so this cut leaves half of it.
        QTest::newRow("bmp cut in its header") << bmp.left(40) << Dpi();
        QTest::newRow("empty") << QByteArray() << Dpi();
        QTest::newRow("signature only") << QByteArray("\x89PNG\r\n\x1a\n", 8) << Dpi();
        QTest::newRow("jpeg start only") << QByteArray("\xFF\xD8\xFF", 3) << Dpi();
    }
    void otherFormats() {
        QFETCH(QByteArray, bytes);
        QFETCH(Dpi, dpi);
        compareDpi(storedHorizontalDpi(bytes), dpi);
    }

    // A file cut anywhere gives either nothing or the full file's answer: never a value read
    // from beyond the cut.
    void cutFilesGiveNothingOrTheWholeAnswer() {
        const QByteArray files[] = {
            pngWith(crafted::pngChunk("tEXt", "abc") + crafted::physChunk(5669, 1)),
            jpegWithExif(crafted::tiff(118, 1, 3, crafted::ByteOrder::Little)),
            crafted::withJfifDensity(crafted::jpeg(), 2, 85),
        };
        for (const QByteArray& file : files) {
            const Dpi whole = storedHorizontalDpi(file);
            // Without an answer for the full file, the loop below would compare against nothing.
            QVERIFY(whole);
            for (qsizetype cut = 0; cut < file.size(); ++cut) {
                // The view shares the full file's memory, so its size alone tells the reader where
                // the data ends.
                const Dpi part = storedHorizontalDpi(QByteArrayView(file).first(cut));
                QVERIFY2(!part || *part == *whole, qPrintable(QString::number(cut)));
            }
        }
    }

    // ImageMagick, an outside reader, sees the same resolution in the files built here.
    void agreesWithImageMagick() {
        const QByteArray files[] = {
            pngWith(crafted::physChunk(5669, 1)),
            pngWith(crafted::physChunk(3000, 1)),
            crafted::withJfifDensity(crafted::jpeg(), 1, 96),
            crafted::withJfifDensity(crafted::jpeg(), 2, 85),
        };
        QTemporaryDir dir;
        QStringList arguments{"-units", "PixelsPerInch", "-format", "%x\\n"};
        for (const QByteArray& file : files) {
            // The argument count grows with each file, giving the distinct names 4, 5, 6 and 7.
            // They have no suffix, so the format must be recognised from the content.
            const QString path = dir.filePath(QString::number(arguments.size()));
            QFile out(path);
            // The file is closed, and so flushed, when `out` leaves scope at the end of each pass,
            // before identify starts.
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
            arguments << path;
        }
        QProcess identify;
        identify.start("identify", arguments);
        QVERIFY(identify.waitForFinished(20000));
        const QList<QByteArray> lines = identify.readAllStandardOutput().trimmed().split('\n');
        // One line per file, in argument order; this also guards the indexing below when identify
        // prints too little.
        QCOMPARE(lines.size(), qsizetype(std::size(files)));
        for (std::size_t i = 0; i < std::size(files); ++i) {
            const double theirs = lines[qsizetype(i)].toDouble();
            const Dpi ours = storedHorizontalDpi(files[i]);
            // A difference below 1 dpi allows for rounding on our side, such as 216 for 85 per cm,
            // which is exactly 215.9.
            QVERIFY2(ours && std::abs(*ours - theirs) < 1, lines[qsizetype(i)].constData());
        }
    }
};

QTEST_GUILESS_MAIN(ImageResolutionTest)
#include "ImageResolutionTest.moc"
