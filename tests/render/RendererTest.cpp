// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "render/Renderer.h"

#include "IccProfiles.h"

#include <QColorSpace>
#include <QPainter>
#include <QTest>

namespace {

// A new QImage has undefined contents, so the fill is what makes the background dependable.
QImage filled(QSize size, QColor color, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(color);
    return image;
}

EditState stateOf(const QImage& base, std::vector<Annotation> items) {
    return {makeImageRef(base), std::move(items)};
}

// Image pixels in y-up coordinates: pixel (x, y) covers [x, x+1) × [y, y+1).
QColor pixelAt(const QImage& image, int x, int y) {
    // The flip maps y = 0 to the last stored row; in a 10-pixel-high image y = 2 is row 7.
    return image.pixelColor(x, image.height() - 1 - y);
}

// Rows (y-up) that hold any pixel differing from `background`.
std::pair<int, int> inkRows(const QImage& image, QRgb background) {
    // Both ends are inclusive, and both stay -1 when no pixel differs from the background.
    int lowest = -1, highest = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, image.height() - 1 - y) != background) {
                if (lowest < 0)
                    lowest = y;
                highest = y;
                // One differing pixel settles the row, so the rest of it need not be read.
                break;
            }
        }
    }
    return {lowest, highest};
}

} // namespace

// Most tests render onto a flat base and probe single pixels on either side of an expected edge.
// Text depends on the installed font, so the label tests check ranges and proportions instead of
// exact shapes.
class RendererTest : public QObject {
    Q_OBJECT

private slots:
    void haloColor_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("darkHalo");
        QTest::newRow("white") << QColor::fromRgbF(1, 1, 1) << true;
        QTest::newRow("yellow") << QColor::fromRgbF(1, 1, 0) << false;
        QTest::newRow("grey 0.8") << QColor::fromRgbF(0.8f, 0.8f, 0.8f) << true;
        // Together with 0.76 below, this places the brightness limit: 0.75 itself still gets the
        // light halo.
        QTest::newRow("grey 0.75") << QColor::fromRgbF(0.75f, 0.75f, 0.75f) << false;
        QTest::newRow("black") << QColor::fromRgbF(0, 0, 0) << false;
        QTest::newRow("red") << QColor::fromRgbF(1, 0, 0) << false;
        QTest::newRow("pale pink") << QColor::fromRgbF(1, 0.8f, 0.8f) << true;
        // Brightness is full here, so saturation alone decides: (1 - 0.4) / 1 = 0.6 is too
        // colourful for a dark halo, while 0.45 in the next row is not.
        QTest::newRow("saturation 0.6") << QColor::fromRgbF(1, 0.4f, 0.4f) << false;
        QTest::newRow("saturation 0.45") << QColor::fromRgbF(1, 0.55f, 0.55f) << true;
        QTest::newRow("grey 0.76") << QColor::fromRgbF(0.76f, 0.76f, 0.76f) << true;
        // The text's alpha has no influence on the choice.
        QTest::newRow("translucent white") << QColor::fromRgbF(1, 1, 1, 0.1f) << true;
        QTest::newRow("white as HSV") << QColor::fromHsvF(0.3f, 0, 1) << true;
        // In RGB this is (0.8, 1, 1), bright with a saturation of 0.2. Colours given in another
        // model must be judged by the same measure as RGB ones.
        QTest::newRow("light cyan as CMYK") << QColor::fromCmykF(0.2f, 0, 0, 0) << true;
    }
    void haloColor() {
        QFETCH(QColor, color);
        QFETCH(bool, darkHalo);
        const QColor expected =
            darkHalo ? QColor::fromRgbF(0, 0, 0, 0.8f) : QColor::fromRgbF(1, 1, 1, 0.95f);
        QCOMPARE(Renderer::haloColor(color), expected);
        QCOMPARE(Renderer::haloAttributes(color, 30).strokeColor, expected);
        QCOMPARE(Renderer::haloAttributes(color, 30).strokeWidth, 8.0);
        // The halo is a separate set of attributes, so the glyphs keep the chosen colour
        // unchanged.
        QCOMPARE(Renderer::textAttributes(color, 30).foreground, color);
        QVERIFY(Renderer::textAttributes(color, 30).font.bold());
    }

    // Multiply: white turns the highlight's yellow, black stays black, overlaps darken twice.
    void highlightMultiplies_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("layers");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("white") << QColor(Qt::white) << 1 << QColor(255, 235, 31);
        QTest::newRow("black") << QColor(Qt::black) << 1 << QColor(0, 0, 0);
        // Each channel is multiplied by the highlight's share: 128 * 235 / 255 gives 118 and 128 *
        // 31 / 255 gives 15.6, with the tolerance covering either rounding.
        QTest::newRow("grey") << QColor(128, 128, 128) << 1 << QColor(128, 118, 15);
        // The second layer multiplies the first one's result: 235 * 235 / 255 is about 216 and 31
        // * 31 / 255 about 4.
        QTest::newRow("white, overlap") << QColor(Qt::white) << 2 << QColor(255, 216, 4);
    }
    void highlightMultiplies() {
        QFETCH(QColor, background);
        QFETCH(int, layers);
        QFETCH(QColor, expected);
        std::vector<Annotation> items(layers, HighlightAnnotation{QRectF(2, 2, 6, 6)});
        const QImage base = filled({10, 10}, background);
        const ImageRef out = Renderer::render(stateOf(base, items), base);
        // The rectangle covers pixels 2 to 7 both ways, so these are its opposite corners; columns
        // 1 and 8 checked below are its nearest neighbours outside.
        for (const QColor actual : {pixelAt(*out, 2, 2), pixelAt(*out, 7, 7)}) {
            QVERIFY2(qAbs(actual.red() - expected.red()) <= 1 &&
                         qAbs(actual.green() - expected.green()) <= 1 &&
                         qAbs(actual.blue() - expected.blue()) <= 1,
                     qPrintable(actual.name()));
        }
        QCOMPARE(pixelAt(*out, 1, 5), background);
        QCOMPARE(pixelAt(*out, 8, 5), background);
    }

    // Image coordinates grow upwards: a rectangle at y = 0 covers the last stored row.
    void rectanglesAreInYUpCoordinates() {
        const QImage base = filled({8, 6}, Qt::white);
        const ImageRef out =
            Renderer::render(stateOf(base, {HighlightAnnotation{QRectF(0, 0, 8, 1)}}), base);
        QCOMPARE(out->pixelColor(3, 5), QColor(255, 235, 31));
        QCOMPARE(out->pixelColor(3, 0), QColor(Qt::white));
        // The row just above the rectangle must be clean white, so no antialiased fringe may spill
        // over a whole-pixel edge.
        QCOMPARE(out->pixelColor(3, 4), QColor(Qt::white));
    }

    // A blur reveals the blurred source inside its rectangle, clipped to the image.
    void blurRevealsTheBlurredSourceInsideTheImage() {
        const QImage base = filled({20, 10}, Qt::white);
        // The blurred source is a flat colour that the base lacks, so each pixel tells which of
        // the two images it came from.
        const QImage blurred = filled({20, 10}, Qt::blue);
        const ImageRef out =
            Renderer::render(stateOf(base, {BlurAnnotation{QRectF(-5, -5, 15, 8)}}), blurred);
        QCOMPARE(out->size(), base.size());
        // The rectangle spans x from -5 to 10 and y from -5 to 3, so inside the image it covers
        // columns 0 to 9 and rows 0 to 2. The four probes sit on both sides of those limits.
        QCOMPARE(pixelAt(*out, 0, 0), QColor(Qt::blue));
        QCOMPARE(pixelAt(*out, 9, 2), QColor(Qt::blue));
        QCOMPARE(pixelAt(*out, 10, 2), QColor(Qt::white));
        QCOMPARE(pixelAt(*out, 9, 3), QColor(Qt::white));
    }

    // Later annotations paint over earlier ones: a label after a highlight is not tinted.
    void laterItemsPaintOnTop() {
        const QImage base = filled({200, 100}, Qt::white);
        const TextAnnotation label{"HHH", QPointF(10, 20), QColor(0, 0, 255), 40};
        const ImageRef out = Renderer::render(
            stateOf(base, {HighlightAnnotation{QRectF(0, 0, 200, 100)}, label}), base);
        // One tinted spot is enough to prove that the highlight was drawn at all; otherwise the
        // search for pure blue would say nothing about the order.
        QVERIFY(out->pixelColor(150, 10) == QColor(255, 235, 31) ||
                out->pixelColor(199, 0) == QColor(255, 235, 31));
        bool pureBlue = false;
        // Under the highlight, blue 255 would drop to 31, so a single pure blue pixel shows that
        // the label was painted afterwards. Antialiased glyph edges are mixed with the background
        // and do not count.
        for (int y = 0; y < out->height() && !pureBlue; ++y)
            for (int x = 0; x < out->width() && !pureBlue; ++x)
                pureBlue = out->pixel(x, y) == qRgb(0, 0, 255);
        QVERIFY2(pureBlue, "the label's glyphs should be untinted blue");
    }

    // Sizes are image pixels, not points at the device's resolution: 100 px Hs are about 70 px
    // tall, not 93.
    void labelSizeIsInImagePixels() {
        const QImage base = filled({400, 200}, Qt::white);
        const TextAnnotation label{"HH", QPointF(20, 20), Qt::black, 100};
        const ImageRef out = Renderer::render(stateOf(base, {label}), base);
        // Black text gets a white halo, which vanishes on the white base, so the measured rows are
        // those of the glyphs alone.
        const auto [lowest, highest] = inkRows(*out, qRgb(255, 255, 255));
        const int inkHeight = highest - lowest + 1;
        // The range leaves room for different fonts but shuts out points: at 96 dpi, 100 points
        // are 133 pixels, and the Hs would be about 93 pixels tall.
        QVERIFY2(inkHeight >= 60 && inkHeight <= 85, qPrintable(QString::number(inkHeight)));
    }

    // The layout box sits on `origin`; capitals stand on the baseline, above the descent.
    void labelStandsOnItsOrigin() {
        const QImage base = filled({300, 120}, Qt::white);
        const double size = 60;
        // With the origin at (0, 0), row numbers can be compared directly with heights in the
        // layout box.
        const QRectF bounds = Renderer::textBounds("HH", QPointF(0, 0), Qt::black, size);
        const ImageRef out = Renderer::render(
            stateOf(base, {TextAnnotation{"HH", QPointF(0, 0), Qt::black, size}}), base);
        const auto [lowest, highest] = inkRows(*out, qRgb(255, 255, 255));
        QVERIFY(lowest > 0); // the baseline lies above the bottom edge
        QVERIFY(highest < bounds.height() + 1);
        const double halo = 0.04 * size;
        // Expects the descent to take at least a tenth of the box height. The allowance of 0.04 *
        // 60 = 2.4 pixels is for an outline reaching below the baseline.
        QVERIFY2(lowest >= bounds.height() * 0.1 - halo, qPrintable(QString::number(lowest)));
    }

    void textBounds() {
        const QPointF origin(12.5, -3.25);
        const QRectF one = Renderer::textBounds("a", origin, Qt::red, 22);
        const QRectF two = Renderer::textBounds("aa", origin, Qt::red, 22);
        const QRectF four = Renderer::textBounds("aaaa", origin, Qt::red, 22);
        const QRectF tall = Renderer::textBounds("Hy", origin, Qt::red, 22);
        const QRectF doubled = Renderer::textBounds("aa", origin, Qt::red, 44);
        // In y-up coordinates QRectF's topLeft(), the corner with the smallest x and y, is the
        // lower-left one on screen.
        QCOMPARE(one.topLeft(), origin);
        QCOMPARE(four.topLeft(), origin);
        QVERIFY(one.width() > 0 && one.width() < two.width() && two.width() < four.width());
        // The height comes from the font and its size, not from the glyphs, so letters with or
        // without ascenders and descenders give the same box.
        QCOMPARE(one.height(), four.height());
        QCOMPARE(tall.height(), four.height());
        QVERIFY(one.height() >= 22 && one.height() < 22 * 1.6);
        // Doubling the size should double the box; the 2 % leave room for rounding in the font's
        // metrics.
        QVERIFY(qAbs(doubled.width() - 2 * two.width()) < 0.02 * doubled.width());
        QVERIFY(qAbs(doubled.height() - 2 * two.height()) < 0.02 * doubled.height());
        QCOMPARE(Renderer::textBounds("a\nb", origin, Qt::red, 22).height() > one.height() * 1.5,
                 true);
    }

    // White text on white stays readable through its dark halo; the halo hugs the glyphs.
    void haloOutlinesTheGlyphs() {
        const QImage base = filled({200, 100}, Qt::white);
        const TextAnnotation label{"I", QPointF(50, 20), Qt::white, 60};
        const ImageRef out = Renderer::render(stateOf(base, {label}), base);
        const QRectF bounds = Renderer::textBounds("I", label.origin, Qt::white, 60);
        int dark = 0, darkOutside = 0;
        for (int y = 0; y < out->height(); ++y) {
            for (int x = 0; x < out->width(); ++x) {
                // The centre of the pixel in y-up coordinates: stored row 0 of 100 lies at y =
                // 99.5. The bounds use the same coordinates, so contains() needs no further
                // conversion.
                const QPointF centre(x + 0.5, out->height() - y - 0.5);
                // Black at 0.8 opacity over white leaves a grey of about 51, well under 128, while
                // the white glyph itself is not counted.
                if (qGray(out->pixel(x, y)) < 128) {
                    ++dark;
                    darkOutside += !bounds.adjusted(-3, -3, 3, 3).contains(centre);
                }
            }
        }
        // Needed beside the next check, which would also hold if no halo had been drawn.
        QVERIFY(dark > 50);
        QCOMPARE(darkOutside, 0);
    }

    // Flattening draws labels from pre-composited bitmaps; the live preview draws them directly.
    // Both must give the same pixels, at any fraction of a pixel, also on a cache hit.
    void flattenedLabelsMatchDirectDrawing_data() {
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<double>("size");
        QTest::addColumn<QColor>("color");
        QTest::newRow("whole pixels") << QPointF(10, 12) << 30.0 << QColor(Qt::red);
        // Position and size both fall between whole pixels, so a bitmap placed at a rounded
        // position would differ along the glyph edges.
        QTest::newRow("fractions") << QPointF(10.37, 12.81) << 29.33 << QColor(Qt::white);
        QTest::newRow("half outside") << QPointF(-20.5, 50.25) << 40.0 << QColor(20, 120, 240);
        QTest::newRow("two lines") << QPointF(3.5, 1.5) << 18.0 << QColor(Qt::black);
    }
    void flattenedLabelsMatchDirectDrawing() {
        QFETCH(QPointF, origin);
        QFETCH(double, size);
        QFETCH(QColor, color);
        // The row's tag selects the string, so renaming the "two lines" row would silently drop
        // the line break from the test.
        const QString string =
            QTest::currentDataTag() == QByteArray("two lines") ? "Ab\ncd" : "Pixel Wg";
        QImage base(160, 90, QImage::Format_ARGB32_Premultiplied);
        // The gradient gives neighbouring pixels different backgrounds, so a label blended over
        // the wrong place does not match by chance.
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                base.setPixel(x, y, qRgb(x * 255 / 160, y * 255 / 90, 128));
        const TextAnnotation label{string, origin, color, size};

        // Painting happens on a deep copy, because `base` is rendered again below and has to stay
        // clean.
        QImage direct = base.copy();
        QPainter painter(&direct);
        painter.setRenderHint(QPainter::Antialiasing);
        // render() takes a state in image coordinates, but here the painter must be told how y-up
        // coordinates map to stored rows before draw() is called.
        painter.setTransform(Renderer::imageToPixels(base.height()));
        Renderer::draw(label, painter, base, base.size());
        // Ends the painting before `direct` is read in the comparison.
        painter.end();

        // The first pass can fill the label cache and the second then draws from it; both are held
        // against the same direct drawing.
        for (int pass = 0; pass < 2; ++pass) {
            const ImageRef flat = Renderer::render(stateOf(base, {label}), base);
            int worst = 0;
            for (int y = 0; y < base.height(); ++y)
                for (int x = 0; x < base.width(); ++x) {
                    const QRgb a = flat->pixel(x, y), b = direct.pixel(x, y);
                    worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                      qAbs(qBlue(a) - qBlue(b))});
                }
            // Blending a finished label bitmap rounds at other points than drawing halo and glyphs
            // one after the other, hence the two levels of tolerance.
            QVERIFY2(worst <= 2, qPrintable(QString("pass %1: %2").arg(pass).arg(worst)));
            // Guards against a label that is missing from both images, which would match
            // perfectly.
            QVERIFY(*flat != base);
        }
    }

    void greyscaleBaseIsFlattenedIntoRgb() {
        QImage base(6, 4, QImage::Format_Grayscale8);
        base.fill(200);
        const ImageRef out =
            Renderer::render(stateOf(base, {HighlightAnnotation{QRectF(0, 0, 1, 1)}}), base);
        QVERIFY(!out->isGrayscale());
        QCOMPARE(out->pixelColor(5, 0), QColor(200, 200, 200));
        // Grey 200 keeps 12 % of its blue under the highlight, 24. A greyscale result could not
        // hold such a tint.
        QCOMPARE(pixelAt(*out, 0, 0).blue(), qRound(200 * 0.12));
    }

    // Transparent parts of the base stay transparent; the result is always a new image.
    void emptyStateRendersACopyOfTheBase() {
        QImage base(4, 4, QImage::Format_ARGB32);
        base.fill(Qt::transparent);
        base.setPixelColor(1, 1, QColor(10, 20, 30));
        const EditState state = stateOf(base, {});
        const ImageRef out = Renderer::render(state, base);
        QVERIFY(out != state.base);
        QCOMPARE(out->size(), base.size());
        QCOMPARE(out->pixelColor(0, 0).alpha(), 0);
        // The pixel is opaque, so its colour passes through premultiplied storage without loss.
        QCOMPARE(out->pixelColor(1, 1), QColor(10, 20, 30));
    }

    void nullBaseIsReturnedAsIs() {
        const EditState state{makeImageRef(QImage()), {HighlightAnnotation{QRectF(0, 0, 1, 1)}}};
        // Compares the pointers: even with an annotation in the state, a null base comes back as
        // the same object.
        QCOMPARE(Renderer::render(state, QImage()).get(), state.base.get());
    }

    // Pixels keep the colours they meant: the blurred source, the flattened image and a crop of
    // it carry the base's colour space, down to its profile's bytes, whatever the base's format.
    void colourSpaceSurvivesBlurFlatteningAndCrop_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("annotated");
        QTest::newRow("RGB32") << QImage::Format_RGB32 << true;
        // With no annotations there is nothing to paint, yet the result is still a new image that
        // needs the colour space.
        QTest::newRow("RGB32, nothing drawn") << QImage::Format_RGB32 << false;
        QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied << true;
        QTest::newRow("RGB888") << QImage::Format_RGB888 << true;
    }
    void colourSpaceSurvivesBlurFlatteningAndCrop() {
        QFETCH(QImage::Format, format);
        QFETCH(bool, annotated);
        const QByteArray profile = icc::markedDisplayP3();
        QImage base = filled({60, 40}, QColor(200, 120, 40), format);
        // Set before the blur, since makeBlurred() can only carry over what its input already
        // holds.
        base.setColorSpace(QColorSpace::fromIccProfile(profile));
        const ImageRef blurred = Renderer::makeBlurred(makeImageRef(base));
        // Comparing the profile's bytes is stricter than comparing colour spaces, which could
        // match although the embedded profile was rebuilt.
        QCOMPARE(blurred->colorSpace().iccProfile(), profile);
        std::vector<Annotation> items;
        // Uses a highlight, a blur and a label together, so each way of painting is covered in one
        // flattening.
        if (annotated)
            items = {HighlightAnnotation{QRectF(0, 0, 30, 10)},
                     BlurAnnotation{QRectF(30, 0, 30, 20)},
                     TextAnnotation{QStringLiteral("Ici"), QPointF(5, 20), Qt::red, 12}};
        const ImageRef flat = Renderer::render(stateOf(base, items), *blurred);
        QVERIFY(!flat->isNull());
        QCOMPARE(flat->colorSpace().iccProfile(), profile);
        // Cropping the flattened image rather than the base checks the whole chain from blur to
        // cut.
        const std::optional<QImage> cut = Renderer::crop(*flat, QRectF(10, 5, 30, 20));
        QVERIFY(cut);
        QCOMPARE(cut->colorSpace().iccProfile(), profile);
    }

    // The live preview draws through a scaled transform; rectangles land where they would in
    // the full-size bitmap.
    void drawFollowsAScaledTransform() {
        const QSizeF imageSize(40, 20);
        QImage view = filled({20, 10}, Qt::white, QImage::Format_ARGB32_Premultiplied);
        const QImage blurred = filled({40, 20}, Qt::blue);
        QPainter painter(&view);
        // Half size, y up: image y = 0 maps to the view's bottom row.
        painter.setTransform(QTransform(0.5, 0, 0, -0.5, 0, 10));
        // Image y from 0 to 10 maps to view rows 10 up to 5, the lower half. The size passed along
        // is that of the full image, not of the view.
        Renderer::draw(HighlightAnnotation{QRectF(0, 0, 40, 10)}, painter, blurred, imageSize);
        Renderer::draw(BlurAnnotation{QRectF(0, 10, 20, 10)}, painter, blurred, imageSize);
        painter.end();
        QCOMPARE(view.pixelColor(15, 9), QColor(255, 235, 31)); // bottom half tinted
        QCOMPARE(view.pixelColor(15, 0), QColor(Qt::white));
        QCOMPARE(view.pixelColor(2, 2), QColor(Qt::blue)); // top-left quarter blurred
        // The blur ends at image x = 20, which is view column 10, so column 12 must stay white.
        QCOMPARE(view.pixelColor(12, 2), QColor(Qt::white));
    }
};

// Laying out and drawing text needs a GUI application object, unlike the image-only tests that run
// without one.
QTEST_MAIN(RendererTest)
#include "RendererTest.moc"
