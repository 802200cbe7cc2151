// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

// The machinery behind Renderer::makeBlurred, open to its tests and benchmark.
//
// The pixellated image is constant over each square, so its Gaussian blur at any pixel is a
// weighted sum of a few neighbouring square colours, with weights that separate into one factor
// per column and one per row. All arithmetic is integer and done the same way for every row, so
// the result does not depend on how rows are shared between threads.
namespace BlurKernel {

// With the standard deviation at 0.6 × the square side and the kernel cut at three standard
// deviations, one output pixel sees at most five squares along each axis.
inline constexpr int maxTaps = 5;

// Weights sum to exactly this, so that a flat area comes out exactly flat.
inline constexpr int weightOne = 1 << 16;

// The squares one output column (or row) draws from: `count` consecutive squares from `first`,
// each with its share of the kernel in units of 1 / weightOne; the weights past `count` are 0.
struct SquareWeights {
    int first = 0;
    int count = 0;
    std::array<std::uint16_t, maxTaps> weight{};
};

// The weights of the output positions 0 .. length - 1 along one axis of an image whose squares
// have side `scale`, counting positions and squares from the lower or left edge. Squares beyond
// the image are included: the image is clamped, so they carry the edge pixels' colours. Empty if
// a position would need more than maxTaps squares (only for scales far below the minimum of 8).
std::vector<SquareWeights> axisWeights(int length, double scale);

// The image pixellated into squares of side `scale` anchored at its lower-left corner, each
// square the colour of the pixel under its centre, then blurred; the image is clamped to its
// extent throughout. Premultiplied ARGB out when the input has an alpha channel, RGB32
// otherwise. `threadCount` threads share the work; the bytes are the same for any count. Null
// when memory runs out.
QImage pixellateAndBlur(const QImage& image, double scale, int threadCount);

// How many threads are worth starting for an image of this size.
int threadCountFor(QSize size);

} // namespace BlurKernel
