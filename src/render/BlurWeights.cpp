// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "render/BlurKernel.h"

#include <algorithm>
#include <cmath>

namespace BlurKernel {
namespace {

// The blur radius, 0.6 × the square side, is read as the Gaussian's standard deviation.
constexpr double sigmaPerSquare = 0.6;
constexpr double cutOffSigmas = 3.0;

// Pixel `pixel`, whose centre is at pixel + 0.5, lies in this square.
int squareOf(int pixel, double scale) {
    return static_cast<int>(std::floor((pixel + 0.5) / scale));
}

// Running sums of the discrete Gaussian taps -radius .. radius, normalised: the kernel mass of
// taps [a, b) is sums[b + radius] - sums[a + radius].
std::vector<double> cumulativeKernel(double sigma, int radius) {
    std::vector<double> sums(2 * static_cast<std::size_t>(radius) + 2, 0.0);
    for (int d = -radius; d <= radius; ++d) {
        const double tap = std::exp(-(d * d) / (2 * sigma * sigma));
        sums[d + radius + 1] = sums[d + radius] + tap;
    }
    const double total = sums.back();
    for (double& sum : sums)
        sum /= total;
    return sums;
}

// Integer weights summing to exactly weightOne: each share rounded down, then the units left
// over go to the largest remainders. Zero weights at either end are dropped.
SquareWeights quantised(int first, const std::array<double, maxTaps>& mass, int count) {
    std::array<int, maxTaps> units{};
    std::array<double, maxTaps> remainder{};
    int left = weightOne;
    for (int t = 0; t < count; ++t) {
        const double exact = mass[t] * weightOne;
        units[t] = static_cast<int>(exact); // never negative: the running sums only grow
        remainder[t] = exact - units[t];
        left -= units[t];
    }
    for (; left > 0; --left) {
        const auto largest = std::max_element(remainder.begin(), remainder.begin() + count);
        ++units[largest - remainder.begin()];
        *largest = -1;
    }

    int begin = 0, end = count;
    while (units[begin] == 0)
        ++begin;
    while (units[end - 1] == 0)
        --end;
    SquareWeights weights;
    weights.first = first + begin;
    weights.count = end - begin;
    for (int t = begin; t < end; ++t) {
        // A square holds at most about 60 % of a kernel this wide, so every weight fits.
        Q_ASSERT(units[t] < weightOne);
        weights.weight[t - begin] = static_cast<std::uint16_t>(units[t]);
    }
    return weights;
}

} // namespace

std::vector<SquareWeights> axisWeights(int length, double scale) {
    const double sigma = sigmaPerSquare * scale;
    const int radius = static_cast<int>(std::ceil(cutOffSigmas * sigma));
    const std::vector<double> sums = cumulativeKernel(sigma, radius);

    // Squares of the pixels -radius .. length + radius - 1, and where each square starts. Every
    // square holds at least one pixel centre since squares are wider than a pixel.
    const int firstSquare = squareOf(-radius, scale);
    const int lastSquare = squareOf(length - 1 + radius, scale);
    std::vector<int> squareAt(static_cast<std::size_t>(length) + 2 * radius);
    std::vector<int> starts(static_cast<std::size_t>(lastSquare - firstSquare) + 2, -radius);
    starts.back() = length + radius;
    for (int i = -radius; i < length + radius; ++i) {
        const int square = squareOf(i, scale);
        squareAt[i + radius] = square;
        if (i > -radius && square != squareAt[i + radius - 1])
            starts[square - firstSquare] = i;
    }

    std::vector<SquareWeights> weights(length);
    for (int p = 0; p < length; ++p) {
        const int lo = p - radius, hi = p + radius + 1; // the taps around p, [lo, hi)
        const int first = squareAt[lo + radius];
        const int count = squareAt[hi - 1 + radius] - first + 1;
        if (count > maxTaps)
            return {};
        std::array<double, maxTaps> mass{};
        for (int t = 0; t < count; ++t) {
            const int from = std::max(starts[first + t - firstSquare], lo);
            const int to = std::min(starts[first + t + 1 - firstSquare], hi);
            mass[t] = sums[to - p + radius] - sums[from - p + radius];
        }
        weights[p] = quantised(first, mass, count);
    }
    return weights;
}

} // namespace BlurKernel
