// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/LibpngDecoder.h"
#include "imageio/ImageLoader.h"

#include "CraftedImages.h"
#include "ReferenceTools.h"

#include <QColorSpace>
#include <QImageReader>
#include <QTest>

#include <zlib.h>

// The PNGs the fast path leaves alone: the loader's verdict on a damaged one, and the metadata it
// records, stay what Qt's reader gave before libpng took them over. (What their pixels must be is
// PngConformanceTest's business.)

namespace {

using reference::qtRead;

struct ChunkSpan {
    qsizetype start; // of the length field
    qsizetype dataSize;
};

QList<ChunkSpan> chunkSpans(const QByteArray& png) {
    QList<ChunkSpan> spans;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto size = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        spans.append({at, size});
        at += 12 + size;
    }
    return spans;
}

// `png` with the byte at `at` flipped and, when it lies in a chunk's type or data, that chunk's
// checksum made right again, so that libpng judges the value rather than the checksum.
QByteArray flippedWithChecksum(QByteArray png, qsizetype at) {
    png[at] = char(png[at] ^ 0x01);
    for (const ChunkSpan& span : chunkSpans(png)) {
        const qsizetype typeAndData = span.start + 4;
        if (at < typeAndData || at >= typeAndData + 4 + span.dataSize ||
            typeAndData + 8 + span.dataSize > png.size())
            continue;
        const auto check =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData()) + typeAndData,
                          uInt(4 + span.dataSize)));
        qToBigEndian(check, png.data() + typeAndData + 4 + span.dataSize);
    }
    return png;
}

// A small RGB PNG with a colour key: libpng's, with room for colour-space chunks before the data.
QByteArray keyedRgb(const QByteArray& chunks) {
    crafted::Png recipe;
    recipe.size = QSize(3, 2);
    recipe.row = QByteArray("\x10\x20\x30\x40\x50\x60\x70\x80\x90", 9);
    recipe.beforeData = chunks + crafted::pngChunk("tRNS", QByteArray("\0\x10\0\x20\0\x30", 6));
    return crafted::png(recipe);
}

QByteArray chrmChunk(const QList<quint32>& values) {
    QByteArray data;
    for (quint32 value : values)
        data += crafted::bigEndian32(value);
    return crafted::pngChunk("cHRM", data);
}

} // namespace

class LibpngDecoderTest : public QObject {
    Q_OBJECT
private slots:
    // Every cut, every flipped byte (with the checksum broken, and made right again): the loader
    // opens exactly those files Qt's reader opens.
    void damagedAsQt_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QStringList plasma{"-seed", "5", "-size", "12x7", "plasma:"};
        QTest::newRow("palette, interlaced")
            << reference::imageMagick(plasma + QStringList{"-interlace", "PNG"}, "png8");
        QTest::newRow("16-bit rgb, interlaced")
            << reference::imageMagick(plasma + QStringList{"-interlace", "PNG"}, "png48");
        QTest::newRow("16-bit rgba") << reference::imageMagick(
            plasma + QStringList{"-alpha", "set", "-channel", "A", "-evaluate", "set", "60%"},
            "png64");
        QTest::newRow("grey 1-bit")
            << crafted::png(crafted::Png{QSize(9, 3), 0, 1, "\xa5\x80", -1, {}, {}});
        QTest::newRow("rgb with a colour key") << keyedRgb(crafted::physChunk(5669, 1));
        QTest::newRow("rgb, text after the data")
            << crafted::png(crafted::Png{QSize(2, 2),
                                         2,
                                         8,
                                         QByteArray(6, '\x40'),
                                         -1,
                                         {},
                                         crafted::pngChunk("tEXt", QByteArray("k\0v", 3))});
    }

    void damagedAsQt() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(decodeImage(bytes, 1));
        for (qsizetype at = 0; at < bytes.size(); ++at) {
            const QByteArray cut = bytes.first(at);
            QVERIFY2(bool(decodeImage(cut, 1)) == !qtRead(cut).isNull(),
                     qPrintable(QStringLiteral("cut at %1").arg(at)));
            QByteArray flipped = bytes;
            flipped[at] = char(flipped[at] ^ 0x01);
            QVERIFY2(bool(decodeImage(flipped, 1)) == !qtRead(flipped).isNull(),
                     qPrintable(QStringLiteral("byte %1 flipped").arg(at)));
            const QByteArray checked = flippedWithChecksum(bytes, at);
            QVERIFY2(bool(decodeImage(checked, 1)) == !qtRead(checked).isNull(),
                     qPrintable(QStringLiteral("byte %1 flipped, checksum right").arg(at)));
        }
    }

    // The colour space is recorded as Qt's reader records it, and never applied.
    void metadataAsQt_data() {
        QTest::addColumn<QByteArray>("chunks");
        const QByteArray gamma = crafted::pngChunk("gAMA", crafted::bigEndian32(45455));
        const QByteArray srgb = crafted::pngChunk("sRGB", QByteArray(1, '\0'));
        const QByteArray displayP3 =
            crafted::iccpChunk(QColorSpace(QColorSpace::DisplayP3).iccProfile());
        QTest::newRow("none") << QByteArray();
        QTest::newRow("pHYs") << crafted::physChunk(5669, 1);
        QTest::newRow("gAMA") << gamma;
        QTest::newRow("gAMA 1.0") << crafted::pngChunk("gAMA", crafted::bigEndian32(100000));
        QTest::newRow("gAMA and cHRM")
            << gamma + chrmChunk({31270, 32900, 68000, 32000, 26500, 69000, 15000, 6000});
        QTest::newRow("gAMA and a cHRM of nonsense") << gamma + chrmChunk({0, 0, 1, 1, 2, 2, 3, 3});
        QTest::newRow("sRGB") << srgb;
        QTest::newRow("sRGB and gAMA") << srgb + gamma;
        QTest::newRow("iCCP") << displayP3;
        QTest::newRow("iCCP and sRGB") << displayP3 + srgb;
        QTest::newRow("iCCP of nonsense, gAMA") << crafted::iccpChunk("not a profile") + gamma;
    }

    void metadataAsQt() {
        QFETCH(QByteArray, chunks);
        const QByteArray bytes = keyedRgb(chunks);
        const QImage expected = qtRead(bytes);
        QVERIFY(!expected.isNull());
        const std::optional<LoadedImage> loaded = decodeImage(bytes, 1);
        QVERIFY(loaded);
        const QImage& image = *loaded->image;
        QCOMPARE(image.colorSpace(), expected.colorSpace());
        QCOMPARE(image.colorSpace().description(), expected.colorSpace().description());
        QCOMPARE(image.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(image.dotsPerMeterY(), expected.dotsPerMeterY());
        QCOMPARE(image.pixel(0, 0), expected.convertToFormat(image.format()).pixel(0, 0));
    }

    // A whole, valid file of more pixels than the loader decodes: refused by its header, where
    // libpng alone would decode it.
    void overTheSizeBound() {
        crafted::Png recipe;
        recipe.size = QSize(16385, 16385);
        recipe.colourType = 0;
        recipe.depth = 1;
        recipe.row = QByteArray((16385 + 7) / 8, '\0');
        QVERIFY(LibpngDecoder::decode(crafted::png(recipe)).isNull());
        recipe.size = QSize(64, 16385);
        recipe.row = QByteArray(8, '\0');
        QVERIFY(!LibpngDecoder::decode(crafted::png(recipe)).isNull());
    }
};

QTEST_GUILESS_MAIN(LibpngDecoderTest)
#include "LibpngDecoderTest.moc"
