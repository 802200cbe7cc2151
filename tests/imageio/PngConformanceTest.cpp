// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageLoader.h"

#include "ReferenceTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <optional>

// Every kind of PNG the format allows opens with the pixels that two independent decoders read
// from it: pypng, which also writes the files (png-matrix.py beside this file), and ImageMagick.

namespace {

// A 16-bit sample in 8 bits, rounded to the nearest: what libpng's png_set_scale_16 computes,
// and what ImageMagick writes when it reduces a 16-bit PNG to an 8-bit one.
quint8 to8Bits(quint16 sample) {
    return quint8((sample * 255u + 32767u) / 65535u);
}

using reference::fileBytes;
using reference::run;

// Straight RGBA as ImageMagick reads the file, four 16-bit big-endian samples a pixel.
QByteArray imageMagickRgba16(const QString& path) {
    return run("convert", {path, "-depth", "16", "-endian", "MSB", "RGBA:-"}).value_or("");
}

// ImageMagick's own reduction of the file to an 8-bit RGBA PNG, as 8-bit samples.
QByteArray imageMagickRgba8(const QString& path) {
    const QString reduced = path + ".8bit.png";
    if (!run("convert", {path, "PNG32:" + reduced}))
        return {};
    return run("convert", {reduced, "-depth", "8", "RGBA:-"}).value_or("");
}

// 16-bit big-endian RGBA samples to straight 8-bit QRgb values.
QList<QRgb> straightPixels(const QByteArray& rgba16) {
    QList<QRgb> pixels;
    const auto* samples = reinterpret_cast<const uchar*>(rgba16.constData());
    for (qsizetype at = 0; at + 8 <= rgba16.size(); at += 8) {
        const auto sample = [&](int i) {
            return to8Bits(qFromBigEndian<quint16>(samples + at + 2 * i));
        };
        pixels.append(qRgba(sample(0), sample(1), sample(2), sample(3)));
    }
    return pixels;
}

QByteArray rgba8Bytes(const QList<QRgb>& pixels) {
    QByteArray bytes;
    for (QRgb pixel : pixels)
        bytes.append(char(qRed(pixel)))
            .append(char(qGreen(pixel)))
            .append(char(qBlue(pixel)))
            .append(char(qAlpha(pixel)));
    return bytes;
}

QString hex(QRgb pixel) {
    return QStringLiteral("#%1").arg(pixel, 8, 16, QLatin1Char('0'));
}

} // namespace

class PngConformanceTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // One line a file, from the generator: name, width, height, whether it can be transparent.
    QList<QByteArrayList> files;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Debian's interpreter, the one python3-png installs pypng for.
        const std::optional<QByteArray> manifest =
            run("/usr/bin/python3", {PM_PNG_MATRIX_SCRIPT, dir.path()});
        QVERIFY2(manifest, "png-matrix.py failed: is python3-png installed?");
        for (const QByteArray& line : manifest->trimmed().split('\n'))
            files.append(line.split(' '));
        QVERIFY(files.size() >= 100);
    }

    void matchesIndependentDecoders_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("transparency");
        for (const QByteArrayList& file : std::as_const(files))
            QTest::newRow(file[0].constData())
                << QString::fromLatin1(file[0]) << QSize(file[1].toInt(), file[2].toInt())
                << (file[3] == "1");
    }

    void matchesIndependentDecoders() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, transparency);
        const QString path = dir.filePath(name + ".png");
        const QByteArray bytes = fileBytes(path);
        const QByteArray pypng = fileBytes(dir.filePath(name + ".rgba"));
        QCOMPARE(pypng.size(), 8 * qsizetype(size.width()) * size.height());
        QVERIFY2(imageMagickRgba16(path) == pypng, "pypng and ImageMagick disagree");
        const QList<QRgb> expected = straightPixels(pypng);
        const int bitDepth = quint8(bytes.at(24)); // in IHDR, after the signature and width, height
        if (bitDepth == 16)
            QVERIFY2(imageMagickRgba8(path) == rgba8Bytes(expected),
                     "ImageMagick rounds 16-bit samples to 8 bits another way");

        const std::optional<LoadedImage> loaded = decodeImage(bytes, 1);
        QVERIFY(loaded);
        const QImage& image = *loaded->image;
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(),
                 transparency ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const QRgb straight = expected[y * size.width() + x];
                // Opaque pixels compare as they are; the others as Qt premultiplies them.
                const QRgb wanted = qAlpha(straight) == 255 ? straight : qPremultiply(straight);
                if (row[x] != wanted)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4 (straight %5)")
                                         .arg(x)
                                         .arg(y)
                                         .arg(hex(row[x]), hex(wanted), hex(straight))));
            }
        }
    }
};

QTEST_GUILESS_MAIN(PngConformanceTest)
#include "PngConformanceTest.moc"
