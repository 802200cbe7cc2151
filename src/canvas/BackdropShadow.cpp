// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/BackdropShadow.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// Paints a soft black shadow around a rectangle, leaving the rectangle's own area untouched. The
// blur is computed directly from the error function, once per size, and kept as an image; painting
// then copies only the four strips of it that lie outside the rectangle.
constexpr int drop = 2;     // downwards, in widget coordinates
constexpr double sigma = 6; // a shadow blur of 12 reads as a Gaussian of half that deviation
constexpr int padding = 20; // beyond about 3 deviations nothing shows
constexpr double opacity = 0.5;

// How much of a box from 0 to `length` a Gaussian centred on each pixel of the padded line
// covers.
std::vector<double> coverage(int length) {
    std::vector<double> weights(static_cast<std::size_t>(length + 2 * padding));
    const double root2 = std::sqrt(2.0);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Measures from the pixel's middle to the box's start. For length 100, index 20 gives 0.5,
        // just inside the edge, and a weight of about 0.53; deep inside, the weight nears 1.
        const double centre = static_cast<double>(i) + 0.5 - padding;
        weights[i] = 0.5 * (std::erf(centre / (sigma * root2)) -
                            std::erf((centre - length) / (sigma * root2)));
    }
    return weights;
}

QImage makeShadow(QSize size) {
    QImage image(size.width() + 2 * padding, size.height() + 2 * padding,
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const std::vector<double> across = coverage(size.width());
    const std::vector<double> down = coverage(size.height());
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // A Gaussian blur of a rectangle is the product of its two one-dimensional coverages, so
        // two short tables replace a full convolution.
        const double rowWeight = opacity * down[static_cast<std::size_t>(y)];
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = static_cast<int>(
                std::lround(255 * rowWeight * across[static_cast<std::size_t>(x)]));
            row[x] = qRgba(0, 0, 0, alpha);
        }
    }
    return image;
}

} // namespace

void BackdropShadow::paint(QPainter& painter, const QRect& imageRect) {
    if (imageRect.isEmpty())
        return;
    // The shadow depends on size alone, so moving the rectangle reuses it. A failed allocation is
    // remembered too, and is not retried until the size changes.
    if (shadowFor != imageRect.size()) {
        shadow = makeShadow(imageRect.size());
        shadowFor = imageRect.size();
    }
    if (shadow.isNull())
        return;
    // Has exactly the shadow image's size. The drop makes the top strip 18 high and the bottom one
    // 22.
    const QRect spread =
        imageRect.translated(0, drop).adjusted(-padding, -padding, padding, padding);
    const QRect strips[] = {
        QRect(spread.left(), spread.top(), spread.width(), imageRect.top() - spread.top()),
        QRect(spread.left(), imageRect.bottom() + 1, spread.width(),
              spread.bottom() - imageRect.bottom()),
        QRect(spread.left(), imageRect.top(), imageRect.left() - spread.left(), imageRect.height()),
        QRect(imageRect.right() + 1, imageRect.top(), spread.right() - imageRect.right(),
              imageRect.height()),
    };
    // Subtracting the spread's corner turns widget coordinates into shadow pixels.
    for (const QRect& strip : strips)
        if (!strip.isEmpty())
            painter.drawImage(strip, shadow, strip.translated(-spread.topLeft()));
}
