// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "render/BlurKernel.h"
#include "render/Renderer.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <set>
#include <vector>

namespace {

// The seed fixes the pixel sequence, so a test sees the same image on every run.
QImage noise(QSize size, QImage::Format format, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate();
    }
    // The random words are written as straight ARGB32, where any 32-bit value is a legal pixel.
    // Premultiplied storage needs each channel to be at most the alpha, so the conversion comes
    // last.
    return image.convertToFormat(format);
}

// Thin stripes and a checkerboard: high frequencies, where a wrong sample position shows most.
QImage stripes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Red changes every 3 columns, green every 2 rows and blue in 5-pixel checks, so a
            // sample taken one pixel off soon lands on another colour.
            const int red = (x / 3) % 2 ? 250 : 10;
            const int green = (y / 2) % 2 ? 200 : 30;
            const int blue = ((x / 5 + y / 5) % 2) ? 255 : 0;
            image.setPixel(x, y, qRgb(red, green, blue));
        }
    }
    return image;
}

// The square side follows the longer edge and stays fractional: 1300 / 110 gives 11.818. Up to 880
// pixels the floor of 8 applies. This is a second copy of the rule that blockSize() checks on the
// renderer, so both have to change together.
double squareSide(QSize size) {
    return std::max(std::max(size.width(), size.height()) / 110.0, 8.0);
}

// Rounds up so that three full deviations fit: a side of 8 has sigma 4.8, 3 * 4.8 = 14.4, hence
// radius 15 and 31 taps.
int kernelRadius(double sigma) {
    return static_cast<int>(std::ceil(3 * sigma));
}

// Along one axis of `length` pixels (counted from the left or lower edge, whatever lies beyond
// it): the pixel under the centre of the square holding pixel i, clamped into the image.
int sampleFor(int i, double side, int length) {
    // The floor matters for pixels below zero. With side 9, i = -1 gives -0.5 / 9, which floors to
    // square -1; a plain cast would truncate it to square 0 and sample pixel 4 instead of the
    // clamped edge.
    const int square = static_cast<int>(std::floor((i + 0.5) / side));
    // With side 9 and length 60, i = 10 lies in square 1, whose centre 13.5 gives pixel 13. i = 63
    // lies in square 7, whose centre 67.5 gives pixel 67, clamped to 59.
    return std::clamp(static_cast<int>(std::floor((square + 0.5) * side)), 0, length - 1);
}

// Every pixel the squares that reach into the image through the kernel are sampled from.
std::set<int> samplePixels(int length, double side) {
    // Has to be the radius referenceBlur() uses, or the set would miss or add squares at the
    // edges. Side 9 gives sigma 5.4 and radius 17.
    const int radius = kernelRadius(0.6 * side);
    std::set<int> pixels;
    // Runs over the extended canvas, not just the image. For length 20 and side 8 it covers -15 to
    // 34 and yields pixels 0, 4, 12 and 19; 0 and 19 come from clamped squares outside.
    for (int i = -radius; i < length + radius; ++i)
        pixels.insert(sampleFor(i, side, length));
    return pixels;
}

// Straight from the definition, in doubles: a canvas extended by the kernel radius on every side,
// each pixel the colour sampled at its square's centre, blurred across then down with the
// Gaussian cut at three standard deviations. Premultiplied channels, rows top first.
std::vector<std::array<double, 4>> referenceBlur(const QImage& image) {
    // Averaging premultiplied channels weights each colour by its alpha, so a transparent pixel
    // adds no colour. The conversion also gives the 32-bit layout that the QRgb reads below rely
    // on, even for greyscale input.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width(), height = image.height();
    const double side = squareSide(image.size());
    const double sigma = 0.6 * side;
    const int radius = kernelRadius(sigma);
    std::vector<double> kernel;
    for (int d = -radius; d <= radius; ++d)
        kernel.push_back(std::exp(-d * d / (2 * sigma * sigma)));
    // Dividing by the sum makes the taps add up to 1. Without it the cut-off tails and the
    // discrete steps would shift the brightness of even a uniform image.
    const double total = std::accumulate(kernel.begin(), kernel.end(), 0.0);
    for (double& tap : kernel)
        tap /= total;

    // across[(yi + radius) * width + x]: row yi (from the bottom) of the extended canvas,
    // blurred across, at output column x.
    const int extendedHeight = height + 2 * radius;
    // Only the height is extended here: the horizontal margin is used up by the first pass, while
    // the second still needs `radius` rows beyond each edge. The cast makes the product a size_t
    // rather than an int.
    std::vector<std::array<double, 4>> across(static_cast<std::size_t>(extendedHeight) * width);
    std::vector<QRgb> pixellated(width + 2 * static_cast<std::size_t>(radius));
    for (int yi = -radius; yi < height + radius; ++yi) {
        // Squares are counted from the lower edge but rows are stored top first. With height 60
        // and side 9, yi = 0 samples pixel 4 from below, which is stored row 55.
        const int row = height - 1 - sampleFor(yi, side, height);
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(row));
        for (int x = -radius; x < width + radius; ++x)
            pixellated[x + radius] = line[sampleFor(x, side, width)];
        for (int x = 0; x < width; ++x) {
            std::array<double, 4> sum{};
            for (int d = -radius; d <= radius; ++d) {
                // The index runs from 0 (x = 0, d = -radius) to width - 1 + 2 * radius, exactly
                // the extent of the buffer, so no clamping is needed here.
                const QRgb color = pixellated[x + d + radius];
                const double tap = kernel[d + radius];
                sum[0] += tap * qRed(color);
                sum[1] += tap * qGreen(color);
                sum[2] += tap * qBlue(color);
                sum[3] += tap * qAlpha(color);
            }
            across[(yi + radius) * width + x] = sum;
        }
    }
    std::vector<std::array<double, 4>> out(static_cast<std::size_t>(width) * height);
    for (int yi = 0; yi < height; ++yi) {
        for (int x = 0; x < width; ++x) {
            std::array<double, 4> sum{};
            // The second pass reads the rows from yi - radius to yi + radius, shifted by radius to
            // start at index 0. The sums stay unrounded, so the reference carries no rounding
            // error from one pass to the next.
            for (int d = -radius; d <= radius; ++d)
                for (int c = 0; c < 4; ++c)
                    sum[c] += kernel[d + radius] * across[(yi + d + radius) * width + x][c];
            // Turns the bottom-up row back into a stored row, so that callers can index the result
            // by y * width + x like a QImage.
            out[(height - 1 - yi) * width + x] = sum;
        }
    }
    return out;
}

QImage blurred(const QImage& image) {
    // An absent result becomes a null QImage, so callers can compare sizes and formats without
    // dereferencing an empty reference.
    const ImageRef result = Renderer::makeBlurred(makeImageRef(image));
    return result ? *result : QImage();
}

// Holds for formats of 4 bytes per pixel only, since the row length is computed as 4 * width. The
// fourth byte is compared too, even in RGB32 where it carries no colour. Two null images count as
// equal, so a caller has to rule that case out itself.
bool sameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y),
                        4 * static_cast<std::size_t>(a.width())) != 0)
            return false;
    }
    return true;
}

} // namespace

// Checks the blur in two ways: against the slow referenceBlur(), within a tolerance, and through
// exact properties that need no reference, such as which source pixels can influence the output.
// The helpers above restate the geometry independently of the renderer, so a change to side, sigma
// or sampling has to be made in both places.
class BlurSourceTest : public QObject {
    Q_OBJECT

private slots:
    void blockSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("side");
        QTest::newRow("500x300") << QSize(500, 300) << 8.0;
        // 880 / 110 is exactly 8, the last size at which the minimum and the ratio agree; one
        // pixel more, in the next row, already gives 8.00909. That row also shows that the short
        // edge has no say.
        QTest::newRow("880x880") << QSize(880, 880) << 8.0;
        QTest::newRow("881x10") << QSize(881, 10) << 8.00909090909;
        QTest::newRow("1100x600") << QSize(1100, 600) << 10.0;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 17.4545454545;
        QTest::newRow("2200x1000") << QSize(2200, 1000) << 20.0;
        QTest::newRow("1000x2200") << QSize(1000, 2200) << 20.0;
    }
    void blockSize() {
        QFETCH(QSize, size);
        QFETCH(double, side);
        // The side must not be rounded to whole pixels. The expected values are written to ten
        // decimals or more, well inside this tolerance.
        QVERIFY(std::abs(Renderer::blurBlockSize(size) - side) < 1e-9);
    }

    void keepsSizeFormatAndDensity_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QImage::Format>("expected");
        // Opaque input is expected back as RGB32 and input with alpha as premultiplied ARGB32,
        // whatever the layout it came in.
        const auto rgb = QImage::Format_RGB32, premultiplied = QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("37x23") << QSize(37, 23) << rgb << rgb;
        QTest::newRow("1x1") << QSize(1, 1) << rgb << rgb;
        // Here the side is 1000 / 110 = 9.09, so one square is wider than the whole image and the
        // kernel reaches past both edges at once.
        QTest::newRow("3x1000") << QSize(3, 1000) << rgb << rgb;
        QTest::newRow("1000x3") << QSize(1000, 3) << rgb << rgb;
        QTest::newRow("1x1 alpha") << QSize(1, 1) << QImage::Format_ARGB32 << premultiplied;
        QTest::newRow("901x777 alpha") << QSize(901, 777) << premultiplied << premultiplied;
        QTest::newRow("1100x1000, own buffer") << QSize(1100, 1000) << rgb << rgb;
        QTest::newRow("RGB888") << QSize(64, 48) << QImage::Format_RGB888 << rgb;
        QTest::newRow("RGBA8888") << QSize(64, 48) << QImage::Format_RGBA8888 << premultiplied;
    }
    void keepsSizeFormatAndDensity() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(QImage::Format, expected);
        QImage image = noise(size, format, 7);
        // The two densities differ, so swapping the axes would show.
        image.setDotsPerMeterX(5669);
        image.setDotsPerMeterY(3780);
        const ImageRef input = makeImageRef(image);
        const ImageRef result = Renderer::makeBlurred(input);
        // A real image must come back as a new reference; handing the input through is reserved
        // for null images, see nullGivesInputBack().
        QVERIFY(result && result != input);
        QCOMPARE(result->size(), size);
        QCOMPARE(result->format(), expected);
        QCOMPARE(result->dotsPerMeterX(), 5669);
        QCOMPARE(result->dotsPerMeterY(), 3780);
    }

    void uniformStaysUniform_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("opaque 301x157")
            << QSize(301, 157) << QImage::Format_RGB32 << qRgb(37, 201, 99);
        QTest::newRow("white 1001x13")
            << QSize(1001, 13) << QImage::Format_RGB32 << qRgb(255, 255, 255);
        QTest::newRow("translucent 13x1001")
            << QSize(13, 1001) << QImage::Format_ARGB32 << qRgba(40, 180, 255, 128);
        QTest::newRow("premultiplied 640x640")
            << QSize(640, 640) << QImage::Format_ARGB32_Premultiplied << qRgba(90, 0, 200, 201);
        // At alpha 3, white is stored premultiplied as (3, 3, 3, 3), so a rounding slip of one
        // level would be a large relative error.
        QTest::newRow("1x1") << QSize(1, 1) << QImage::Format_ARGB32 << qRgba(255, 255, 255, 3);
    }
    void uniformStaysUniform() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(QRgb, color);
        QImage image(size, format);
        image.fill(QColor::fromRgba(color));
        const QImage result = blurred(image);
        // The fill colours are given with straight alpha, but the result is premultiplied when it
        // has alpha. For opaque colours this changes nothing.
        const QRgb expected = qPremultiply(color);
        for (int y = 0; y < size.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(result.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // Compared exactly, with no tolerance: with taps that sum to 1, a flat area has to
                // keep its value in every channel, alpha included, right up to the edges.
                if (line[x] != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(line[x], 8, 16)
                                         .arg(expected, 8, 16)));
            }
        }
    }

    void matchesReference_data() {
        QTest::addColumn<QImage>("image");
        // The sides follow from the longer edge: 990 gives a whole 9, 1155 gives 10.5 and 1300
        // gives 11.818. Fractional sides make the squares uneven in whole pixels, which is where
        // sampling positions are easiest to get wrong.
        QTest::newRow("noise 990x60, side 9") << noise({990, 60}, QImage::Format_RGB32, 1);
        QTest::newRow("noise 60x1300, side 11.8") << noise({60, 1300}, QImage::Format_RGB32, 2);
        QTest::newRow("stripes 1300x70, side 11.8") << stripes({1300, 70});
        QTest::newRow("translucent 1155x50, side 10.5")
            << noise({1155, 50}, QImage::Format_ARGB32_Premultiplied, 3);
        QTest::newRow("straight alpha 41x150, side 8")
            << noise({41, 150}, QImage::Format_ARGB32, 4);
        QTest::newRow("small 37x23, side 8") << noise({37, 23}, QImage::Format_RGB32, 5);
        QTest::newRow("grey 95x44, side 8") << noise({95, 44}, QImage::Format_Grayscale8, 6);
    }
    void matchesReference() {
        QFETCH(QImage, image);
        const QImage result = blurred(image);
        const std::vector<std::array<double, 4>> reference = referenceBlur(image);
        double worst = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(result.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // RGB32 leaves its fourth byte without meaning, while the reference reports alpha
                // 255 for opaque images. Setting the byte lets one loop compare four channels for
                // both kinds.
                const QRgb pixel = result.hasAlphaChannel() ? line[x] : line[x] | 0xff000000u;
                const std::array<double, 4>& want = reference[y * image.width() + x];
                const std::array<int, 4> got{qRed(pixel), qGreen(pixel), qBlue(pixel),
                                             qAlpha(pixel)};
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::abs(got[c] - want[c]));
            }
        }
        // The reference is unrounded, so rounding to whole levels alone can cost 0.5; the rest of
        // the tolerance is left for the renderer's arithmetic.
        QVERIFY2(worst <= 1.0, qPrintable(QStringLiteral("off by %1").arg(worst)));
    }

    // Only the pixels under square centres may reach the result: a square that averaged its
    // pixels would let the hidden content leak through.
    void onlySamplePixelsCount_data() {
        QTest::addColumn<QImage>("image");
        QTest::newRow("990x60, side 9") << noise({990, 60}, QImage::Format_RGB32, 11);
        QTest::newRow("70x1300 translucent, side 11.8")
            << noise({70, 1300}, QImage::Format_ARGB32_Premultiplied, 12);
        QTest::newRow("20x20, side 8") << noise({20, 20}, QImage::Format_RGB32, 13);
    }
    void onlySamplePixelsCount() {
        QFETCH(QImage, image);
        const double side = squareSide(image.size());
        const std::set<int> columns = samplePixels(image.width(), side);
        const std::set<int> rowsUp = samplePixels(image.height(), side);
        // The copy shares its pixels until scanLine() is called on it, which detaches it, so
        // `image` keeps the original values.
        QImage other = image;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(other.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // A pixel counts only where a sampled column crosses a sampled row. In the 20x20
                // case that leaves 4 * 4 = 16 of 400 pixels untouched. Rows are looked up from the
                // lower edge, as sampleFor() counts them.
                if (!columns.count(x) || !rowsUp.count(image.height() - 1 - y))
                    line[x] =
                        qPremultiply(qRgba(255 - qRed(line[x]), 255 - qGreen(line[x]), 0, 255));
            }
        }
        // Without this check the comparison below would also pass if nothing had been altered.
        QVERIFY(!sameBytes(image, other));
        QVERIFY(sameBytes(blurred(image), blurred(other)));
    }

    // The counterpart of onlySamplePixelsCount(): changing a single sampled pixel has to change
    // the result, so ignoring the input altogether cannot pass both tests.
    void samplePixelsCount_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("yUp");
        // Square 0 of a side of 9 is sampled at pixel 4; pixel 0 only by the squares beyond
        // the lower-left corner, which see the image clamped.
        QTest::newRow("inner square") << 4 + 9 * 50 << 4 + 9 * 3;
        QTest::newRow("lower-left corner") << 0 << 0;
        // The last square across is number 109, sampled at 985, and the last one up is number 6,
        // sampled at 58. Pixels 989 and 59 are reached only by the clamped squares beyond.
        QTest::newRow("upper-right corner") << 989 << 59;
    }
    void samplePixelsCount() {
        QFETCH(int, x);
        QFETCH(int, yUp);
        const QImage image = noise({990, 60}, QImage::Format_RGB32, 21);
        QImage other = image;
        const int row = image.height() - 1 - yUp;
        // Inverts the three colours and forces the fourth byte back to 255, so the pixel stays
        // opaque.
        other.setPixel(x, row, ~image.pixel(x, row) | 0xff000000u);
        QVERIFY(!sameBytes(blurred(image), blurred(other)));
    }

    void threadCountDoesNotMatter_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("threads");
        // 517 rows divide evenly by neither 2 nor 5, so the rows cannot be shared out equally
        // among the threads.
        const QImage opaque = noise({700, 517}, QImage::Format_RGB32, 31);
        QTest::newRow("opaque, 2 threads") << opaque << 2;
        QTest::newRow("opaque, 5 threads") << opaque << 5;
        QTest::newRow("translucent, 2 threads")
            << noise({517, 700}, QImage::Format_ARGB32_Premultiplied, 32) << 2;
    }
    void threadCountDoesNotMatter() {
        QFETCH(QImage, image);
        QFETCH(int, threads);
        const double side = Renderer::blurBlockSize(image.size());
        // Calls the kernel directly, since the thread count is a parameter there. The
        // single-threaded run is the yardstick, and the results must match byte for byte.
        const QImage single = BlurKernel::pixellateAndBlur(image, side, 1);
        const QImage several = BlurKernel::pixellateAndBlur(image, side, threads);
        // Two null images would pass sameBytes(), so a failed run has to be caught first.
        QVERIFY(!single.isNull());
        QVERIFY(sameBytes(single, several));
    }

    void nullGivesInputBack() {
        const ImageRef none;
        QCOMPARE(Renderer::makeBlurred(none), none);
        // A reference to a null image is a different case from an empty reference; both must come
        // back unchanged.
        const ImageRef empty = makeImageRef(QImage());
        QCOMPARE(Renderer::makeBlurred(empty), empty);
    }
};

// These tests work on images alone and draw no text, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(BlurSourceTest)
#include "BlurSourceTest.moc"
