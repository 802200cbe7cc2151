// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The colour profile of an opened file leaves with every PNG and JPEG made of it, the very same
// bytes, as outside readers find them; images without one, screenshots first, get none.
#include "imageio/EmbeddedProfile.h"
#include "imageio/ImageEncoder.h"
#include "imageio/ImageLoader.h"
#include "imageio/PngDecoder.h"

#include "CraftedImages.h"
#include "IccProfiles.h"
#include "ReferenceTools.h"

#include <QColorSpace>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using ImageEncoder::ImageType;

namespace {

// The profile bytes one APP2 marker can hold: a segment length is at most 65535, less 2 for the
// length field itself and 14 for "ICC_PROFILE", its null, the marker's number and the marker
// count.
constexpr qsizetype jpegMarkerProfileBytes = 65519;

// The decoder a row expects its source to reach. exportedProfile checks it from the outcome of
// decodePng and the first bytes of the file, so that a row cannot pass by way of another decoder.
enum class Decoder { fastPng, libpng, libjpeg, qt };

QByteArray magick(const QStringList& arguments, const char* suffix) {
    return reference::imageMagick(arguments, QString::fromLatin1(suffix));
}

// ImageMagick makes gradients 16 bits deep unless told otherwise.
const QStringList gradient{"-size", "24x16", "gradient:#d02010-#1040e0"};

// A short or failed write counts as failure too, since write returns the number of bytes taken or
// -1.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns an empty path when the write fails, which the helpers below test before they start a
// tool.
QString written(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    return writeFile(path, bytes) ? path : QString();
}

// `jpeg` with `profile` embedded by exiftool, which checks that it is one.
QByteArray exiftoolTagged(const QByteArray& jpeg, const QByteArray& profile) {
    QTemporaryDir dir;
    const QString image = written(dir, "image.jpg", jpeg);
    const QString icc = written(dir, "profile.icc", profile);
    // The && chain starts exiftool only once both files are written. It edits the image in place,
    // and a failure gives an empty array that exportedProfile rejects before decoding.
    const bool tagged =
        !image.isEmpty() && !icc.isEmpty() &&
        reference::run("exiftool", {"-q", "-overwrite_original", "-icc_profile<=" + icc, image});
    return tagged ? reference::fileBytes(image) : QByteArray();
}

// A PNG of the kind `kind` asks for, tagged with `profile` by ImageMagick.
QByteArray magickTagged(const QByteArray& profile, const QStringList& kind) {
    QTemporaryDir dir;
    const QString icc = written(dir, "profile.icc", profile);
    // The gradient has no profile of its own, so -profile just attaches this one and leaves the
    // pixels unconverted. The options in `kind` come before it and shape the image first.
    return icc.isEmpty() ? QByteArray()
                         : magick(gradient + kind + QStringList{"-profile", icc}, "png");
}

// The chunk types pngcheck lists, in file order; empty when it finds an error.
QStringList pngChunks(const QString& path, QString* listing = nullptr) {
    const std::optional<QByteArray> out = reference::run("pngcheck", {"-v", path});
    if (!out)
        return {};
    const QString text = QString::fromUtf8(*out);
    // `listing` is set only when pngcheck succeeds; after a failure it keeps what it held.
    if (listing)
        *listing = text;
    QStringList types;
    // Group 1 is the four-character chunk type, so matches taken in text order give the chunks in
    // file order.
    static const QRegularExpression chunk(QStringLiteral("chunk (\\w{4}) at offset"));
    for (auto it = chunk.globalMatch(text); it.hasNext();)
        types << it.next().captured(1);
    return types;
}

} // namespace

// Tests the choice of profile alone, then the whole way through a file. choice asks
// embeddedProfile directly about colour spaces; exportedProfile decodes a source, encodes it as
// PNG and JPEG, has outside tools read the results, and decodes those once more.
// gammaGetsAProfileOfItsOwn covers a source that states its colours without an ICC profile.
// Sources are built in memory or by command-line tools in temporary folders, so the tools have to
// be installed.
class EmbeddedProfileTest : public QObject {
    Q_OBJECT

private slots:
    void choice_data() {
        QTest::addColumn<QColorSpace>("space");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QByteArray>("name");
        using Space = QColorSpace;
        const QByteArray p3 = icc::markedDisplayP3();
        // Changes the description alone. The rows using it still expect the bytes of p3, so a new
        // name must not make the profile be written anew.
        const auto named = [&](const QString& description) {
            Space space = Space::fromIccProfile(p3);
            space.setDescription(description);
            return space;
        };
        const QByteArray none;
        QTest::newRow("untagged") << Space() << none << none;
        QTest::newRow("sRGB") << Space(Space::SRgb) << none << none;
        // The space comes out of an ICC profile here, so sRGB has to be recognised by what it
        // describes and not by how it was made.
        QTest::newRow("sRGB from a profile")
            << Space::fromIccProfile(Space(Space::SRgb).iccProfile()) << none << none;
        // 1 / 0.45455 is about 2.2, a plain power curve and not sRGB's own piecewise one; it still
        // has to count as sRGB and get no profile.
        QTest::newRow("sRGB as PNG's gAMA 0.45455 states it")
            << Space(Space::Primaries::SRgb, Space::TransferFunction::Gamma, 1 / 0.45455f) << none
            << none;
        const Space gamma18(Space::Primaries::SRgb, Space::TransferFunction::Gamma, 1.8f);
        QTest::newRow("gamma 1.8, a profile Qt writes")
            << gamma18 << gamma18.iccProfile() << QByteArray("ICC profile");
        QTest::newRow("Display P3, its own bytes")
            << Space::fromIccProfile(p3) << p3 << QByteArray("Display P3");
        // The 100 bytes added after the profile lie beyond the size its header states, so they are
        // cut and p3 alone remains.
        QTest::newRow("padded, the bytes its header counts")
            << Space::fromIccProfile(icc::padded(p3, 100)) << p3 << QByteArray("Display P3");
        const QByteArray atLimit = icc::grown(p3, maxEmbeddedProfileBytes);
        QTest::newRow("as large as allowed")
            << Space::fromIccProfile(atLimit) << atLimit << QByteArray("Display P3");
        // The limit is inclusive: at maxEmbeddedProfileBytes the profile is kept whole, and one
        // byte more drops it altogether, as a shortened profile would be useless.
        QTest::newRow("larger than allowed")
            << Space::fromIccProfile(icc::grown(p3, maxEmbeddedProfileBytes + 1)) << none << none;
        QTest::newRow("grey") << Space::fromIccProfile(icc::greyProfile()) << none << none;
        // A PNG profile name is Latin-1 without outer or doubled spaces. The tab and runs of
        // spaces become one space, the dash U+2013 and the tick U+2713 go, and é stays as the byte
        // E9. Removing the dash leaves two spaces side by side, which must merge as well.
        QTest::newRow("name: spaces, tab, letters outside Latin-1")
            << named(QStringLiteral("  Wide \t gamut  RGB \u2013 \u00e9 \u2713 ")) << p3
            << QByteArray("Wide gamut RGB \xe9");
        // Both letters are dropped, and as the name may not be empty, the general one takes its
        // place.
        QTest::newRow("name: nothing PNG allows")
            << named(QStringLiteral("\u2713\u2713")) << p3 << QByteArray("ICC profile");
        // PNG allows 79 bytes for the name, so 100 letters are cut to 79.
        QTest::newRow("name: too long")
            << named(QString(100, QLatin1Char('a'))) << p3 << QByteArray(79, 'a');
    }

    void choice() {
        QFETCH(QColorSpace, space);
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, name);
        const EmbeddedProfile chosen = embeddedProfile(space);
        QCOMPARE(chosen.icc, profile);
        QCOMPARE(chosen.name, name);
    }

    // Files as cameras, ImageMagick and exiftool make them, through each decoder, to PNG and JPEG.
    void exportedProfile_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<Decoder>("decoder");
        QTest::addColumn<QByteArray>("profile"); // what the exports carry; empty for none
        const QByteArray p3 = icc::markedDisplayP3();
        const QByteArray jpeg = magick(gradient, "jpg");
        QTest::newRow("JPEG, Display P3") << exiftoolTagged(jpeg, p3) << Decoder::libjpeg << p3;
        // 3 * 65519 + 10 = 196567 bytes: three full markers and ten bytes in a fourth, so both
        // joining on reading and splitting on writing are exercised.
        const QByteArray large = icc::grown(p3, 3 * jpegMarkerProfileBytes + 10);
        QTest::newRow("JPEG, profile over four markers")
            << exiftoolTagged(jpeg, large) << Decoder::libjpeg << large;
        // The marker is put in by hand so that the padding arrives as it is. withIccMarker writes
        // a single marker, which limits this way to profiles of up to 65519 bytes.
        QTest::newRow("JPEG, padded profile")
            << crafted::withIccMarker(jpeg, icc::padded(p3, 64)) << Decoder::libjpeg << p3;
        const QByteArray atLimit = icc::grown(p3, maxEmbeddedProfileBytes);
        QTest::newRow("JPEG, profile as large as allowed")
            << exiftoolTagged(jpeg, atLimit) << Decoder::libjpeg << atLimit;
        QTest::newRow("PNG RGB, Display P3")
            << magickTagged(p3, {"-depth", "8", "-define", "png:color-type=2"}) << Decoder::fastPng
            << p3;
        QTest::newRow("PNG RGBA, Display P3")
            << magickTagged(p3, {"-depth", "8", "-alpha", "set", "-channel", "A", "-evaluate",
                                 "set", "60%", "+channel", "-define", "png:color-type=6"})
            << Decoder::fastPng << p3;
        // Same colour type as the first PNG row; the 16-bit depth alone is what sends it to
        // libpng.
        QTest::newRow("PNG 16-bit, Display P3")
            << magickTagged(p3, {"-depth", "16", "-define", "png:color-type=2"}) << Decoder::libpng
            << p3;
        // A TIFF has neither the PNG nor the JPEG signature, so it falls to Qt. The profile passes
        // through Qt's writer and reader and must still come out byte for byte.
        QImage tiff(24, 16, QImage::Format_RGB32);
        tiff.fill(QColor(200, 40, 90));
        tiff.setColorSpace(QColorSpace::fromIccProfile(p3));
        QTest::newRow("TIFF by Qt, Display P3")
            << crafted::written(tiff, "tiff") << Decoder::qt << p3;

        const QByteArray none;
        crafted::Png capture;
        capture.size = QSize(24, 16);
        // Three bytes for each of 24 pixels, matching the recipe's default of 8-bit truecolour; a
        // row of another length would not fit the size in the header.
        capture.row = QByteArray(3 * 24, '\x5a');
        QTest::newRow("PNG untagged, as captures are")
            << crafted::png(capture) << Decoder::fastPng << none;
        // Here the colour space comes from gAMA and cHRM instead of a profile, and as it amounts
        // to sRGB the exports stay untagged.
        QTest::newRow("PNG by ImageMagick: gAMA 0.45455, sRGB's cHRM")
            << magick(gradient + QStringList{"-depth", "8", "-define", "png:color-type=2"}, "png")
            << Decoder::fastPng << none;
        crafted::Png srgb = capture;
        srgb.beforeData = crafted::pngChunk("sRGB", QByteArray(1, '\0'));
        QTest::newRow("PNG, sRGB chunk") << crafted::png(srgb) << Decoder::fastPng << none;
        QTest::newRow("JPEG untagged") << jpeg << Decoder::libjpeg << none;
        // The source does carry a profile, but one that says sRGB, and it is left out just as in
        // choice.
        QTest::newRow("JPEG, sRGB profile")
            << exiftoolTagged(jpeg, QColorSpace(QColorSpace::SRgb).iccProfile()) << Decoder::libjpeg
            << none;

        // Broken or unusable profiles: the image goes out all the same, untagged.
        QTest::newRow("JPEG, profile of nonsense")
            << crafted::withIccMarker(jpeg, QByteArray(300, 'x')) << Decoder::libjpeg << none;
        // One byte past the limit, spread over several markers: the profile is dropped while the
        // image still has to load and export.
        QTest::newRow("JPEG, profile larger than allowed")
            << exiftoolTagged(jpeg, icc::grown(p3, maxEmbeddedProfileBytes + 1)) << Decoder::libjpeg
            << none;
        // The profile suits the grey image, yet none is expected in the exports, the same as for a
        // grey profile on RGB pixels below.
        QTest::newRow("grey JPEG, grey profile")
            << crafted::withIccMarker(magick(gradient + QStringList{"-colorspace", "Gray"}, "jpg"),
                                      icc::greyProfile())
            << Decoder::libjpeg << none;
        crafted::Png nonsense = capture;
        nonsense.beforeData = crafted::iccpChunk(QByteArray(300, 'x'));
        QTest::newRow("PNG, iCCP of nonsense")
            << crafted::png(nonsense) << Decoder::fastPng << none;
        crafted::Png grey = capture;
        grey.beforeData = crafted::iccpChunk(icc::greyProfile());
        QTest::newRow("PNG RGB, grey profile") << crafted::png(grey) << Decoder::fastPng << none;
        // Copied from `grey`, so it keeps the iCCP chunk. Colour type 0 has one byte per pixel,
        // hence a row of 24 bytes instead of 72.
        crafted::Png greyscale = grey;
        greyscale.colourType = 0;
        greyscale.row = QByteArray(24, '\x5a');
        QTest::newRow("grey PNG, grey profile")
            << crafted::png(greyscale) << Decoder::libpng << none;
    }

    void exportedProfile() {
        QFETCH(QByteArray, source);
        QFETCH(Decoder, decoder);
        QFETCH(QByteArray, profile);
        // A source is empty when its tool failed or is absent; stopping here keeps that from
        // looking like a decoder fault.
        QVERIFY(!source.isEmpty());
        const bool fast = decodePng(source).outcome == PngDecoding::Outcome::decoded;
        QCOMPARE(fast, decoder == Decoder::fastPng);
        // Together with the check above this pins the decoder: a PNG signature without the fast
        // path means libpng, FF D8 means libjpeg, and a source with neither is left to Qt.
        QCOMPARE(source.startsWith("\x89PNG"),
                 decoder == Decoder::fastPng || decoder == Decoder::libpng);
        QCOMPARE(source.startsWith("\xFF\xD8"), decoder == Decoder::libjpeg);
        const std::optional<LoadedImage> loaded = decodeImage(source, 1);
        QVERIFY(loaded);

        QTemporaryDir dir;
        const std::optional<QByteArray> png =
            ImageEncoder::encode(*loaded->image, ImageType::png, 144);
        const std::optional<QByteArray> jpeg =
            ImageEncoder::encode(*loaded->image, ImageType::jpeg, 144);
        QVERIFY(png && jpeg);
        const QString pngPath = written(dir, "out.png", *png);
        const QString jpegPath = written(dir, "out.jpg", *jpeg);
        // profileIn gives an optional, so a file it could not read does not equal the empty array
        // of an untagged row.
        QCOMPARE(icc::profileIn(pngPath), profile);
        QCOMPARE(icc::profileIn(jpegPath), profile);

        // Before the image data, under the profile's name; nothing else added.
        QString listing;
        const QStringList chunks = pngChunks(pngPath, &listing);
        // The lists are exact: a gAMA, cHRM or sRGB chunk carried over from the source would fail,
        // and so would iCCP after IDAT, where PNG does not allow it.
        const QStringList tagged{"IHDR", "iCCP", "pHYs", "IDAT", "IEND"};
        const QStringList untagged{"IHDR", "pHYs", "IDAT", "IEND"};
        QCOMPARE(chunks, profile.isEmpty() ? untagged : tagged);
        // One APP2 marker per 65519 bytes, as the ICC's own rules for JPEG cut a profile.
        const auto markers = std::ceil(double(profile.size()) / jpegMarkerProfileBytes);
        // No profile gives ceil(0) = 0 markers, one of up to 65519 bytes gives 1, and the 196567
        // bytes of the large row give 4. The signature is counted with its null, over the whole
        // file.
        QCOMPARE(double(jpeg->count(QByteArray("ICC_PROFILE\0", 12))), markers);
        if (profile.isEmpty())
            return;
        const QString name = QColorSpace::fromIccProfile(profile).description();
        QVERIFY2(listing.contains("profile name = " + name), qPrintable(listing));
        // pngcheck above reports the name stored in the chunk, while identify reads the
        // description inside the profile, so both have to agree. The "?" makes a failed run differ
        // from the expected name.
        const std::optional<QByteArray> described =
            reference::run("identify", {"-format", "%[profile:icc]", pngPath});
        QCOMPARE(QString::fromUtf8(described.value_or("?")), name);

        // The app's own decoders find it again, so a file saved twice keeps it.
        for (const QByteArray& out : {*png, *jpeg}) {
            const std::optional<LoadedImage> again = decodeImage(out, 1);
            QVERIFY(again);
            QCOMPARE(embeddedProfile(again->image->colorSpace()).icc, profile);
        }
    }

    // A PNG whose gAMA says something other than sRGB: the profile Qt writes for that space goes
    // out in both formats and reads back as the same space.
    void gammaGetsAProfileOfItsOwn() {
        crafted::Png recipe;
        recipe.size = QSize(8, 4);
        recipe.row = QByteArray(3 * 8, '\x40');
        // gAMA holds the exponent times 100000, so 55556 means 0.55556, a gamma of about 1.8 and
        // far enough from sRGB to need a profile.
        recipe.beforeData = crafted::pngChunk("gAMA", crafted::bigEndian32(55556));
        const std::optional<LoadedImage> loaded = decodeImage(crafted::png(recipe), 1);
        QVERIFY(loaded);
        const QColorSpace space = loaded->image->colorSpace();
        QVERIFY(space.isValid());
        QTemporaryDir dir;
        for (const ImageType type : {ImageType::png, ImageType::jpeg}) {
            const std::optional<QByteArray> bytes = ImageEncoder::encode(*loaded->image, type, 72);
            QVERIFY(bytes);
            const QString path = written(dir, type == ImageType::png ? "g.png" : "g.jpg", *bytes);
            // The source has no profile bytes to compare with, so the check is that the embedded
            // profile describes an equal colour space. An unreadable file becomes an empty array
            // and fails in the next line.
            const QByteArray profile = icc::profileIn(path).value_or(QByteArray());
            QVERIFY(!profile.isEmpty());
            QCOMPARE(QColorSpace::fromIccProfile(profile), space);
        }
        // pngcheck lists chunks only for a file without errors, so this confirms that the PNG with
        // the generated profile is well formed.
        QVERIFY(!pngChunks(dir.filePath("g.png")).isEmpty());
    }
};

// QImage and QColorSpace work without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(EmbeddedProfileTest)
#include "EmbeddedProfileTest.moc"
