// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "render/BlurKernel.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace BlurKernel {
namespace {

// The pixel under the centre of `square`, clamped into the image.
int samplePixel(int square, double scale, int length) {
    return std::clamp(static_cast<int>(std::floor((square + 0.5) * scale)), 0, length - 1);
}

// A colour's four bytes, in memory order, spread over two words of two 32-bit lanes each, so
// that one multiplication weighs two channels. A lane sums to at most 255 × weightOne, which
// never carries into the next lane.
struct Lanes {
    std::uint64_t even = 0; // bytes 0 and 2
    std::uint64_t odd = 0;  // bytes 1 and 3
};

Lanes lanesOf(QRgb color) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &color, bytes.size());
    return {bytes[0] | std::uint64_t{bytes[2]} << 32, bytes[1] | std::uint64_t{bytes[3]} << 32};
}

// Pixel (x, row), row counted from the top, premultiplied. RGB32's unused byte is forced opaque
// since nothing guarantees what it holds.
QRgb premultipliedPixel(const QImage& image, int x, int row) {
    switch (image.format()) {
    case QImage::Format_RGB32:
        return reinterpret_cast<const QRgb*>(image.constScanLine(row))[x] | 0xff000000u;
    case QImage::Format_ARGB32_Premultiplied:
        return reinterpret_cast<const QRgb*>(image.constScanLine(row))[x];
    default:
        return qPremultiply(image.pixel(x, row));
    }
}

// The colours sampled for every square that some output pixel draws from; square rows count
// upwards from the lower edge.
struct SquareGrid {
    int firstColumn = 0;
    int firstRow = 0;
    int columns = 0;
    std::vector<Lanes> lanes;

    const Lanes* row(int square) const { return lanes.data() + (square - firstRow) * columns; }
};

std::pair<int, int> squareSpan(const std::vector<SquareWeights>& weights) {
    int first = INT_MAX, last = INT_MIN;
    for (const SquareWeights& w : weights) {
        first = std::min(first, w.first);
        last = std::max(last, w.first + w.count - 1);
    }
    return {first, last};
}

SquareGrid sampleSquares(const QImage& image, double scale,
                         const std::vector<SquareWeights>& across,
                         const std::vector<SquareWeights>& down) {
    const auto [firstColumn, lastColumn] = squareSpan(across);
    const auto [firstRow, lastRow] = squareSpan(down);
    // Each row ends in maxTaps - 1 unused squares, so that blurAcross may always read maxTaps.
    SquareGrid grid{firstColumn, firstRow, lastColumn - firstColumn + maxTaps, {}};
    grid.lanes.resize(static_cast<std::size_t>(grid.columns) * (lastRow - firstRow + 1));
    Lanes* square = grid.lanes.data();
    for (int r = firstRow; r <= lastRow; ++r) {
        const int row = image.height() - 1 - samplePixel(r, scale, image.height());
        for (int c = firstColumn; c <= lastColumn; ++c)
            *square++ =
                lanesOf(premultipliedPixel(image, samplePixel(c, scale, image.width()), row));
        square += maxTaps - 1;
    }
    return grid;
}

// One row of squares blurred across: each output byte times 256, rounded.
void blurAcross(const Lanes* squares, int firstColumn, const std::vector<SquareWeights>& across,
                std::uint16_t* out) {
    for (const SquareWeights& w : across) {
        const Lanes* square = squares + (w.first - firstColumn);
        std::uint64_t even = 0, odd = 0;
        // Always maxTaps, zero weights included: cheaper than a branch on the count per pixel.
        for (int t = 0; t < maxTaps; ++t) {
            even += w.weight[t] * square[t].even;
            odd += w.weight[t] * square[t].odd;
        }
        out[0] = static_cast<std::uint16_t>((static_cast<std::uint32_t>(even) + 128) >> 8);
        out[1] = static_cast<std::uint16_t>((static_cast<std::uint32_t>(odd) + 128) >> 8);
        out[2] = static_cast<std::uint16_t>(((even >> 32) + 128) >> 8);
        out[3] = static_cast<std::uint16_t>(((odd >> 32) + 128) >> 8);
        out += 4;
    }
}

using Sources = std::array<const std::uint16_t*, maxTaps>;

// An output row as the weighted sum of N rows from blurAcross. Each product keeps its high 16
// bits (one vector instruction per 8 bytes); the N truncations stay far below the final
// rounding's half unit, so flat areas stay exact, and no sum can overflow 16 bits.
template <int N>
void blendRows(const Sources& sources, const SquareWeights& weights, std::uint8_t* out,
               int length) {
    std::array<const std::uint16_t*, N> in{};
    std::array<std::uint32_t, N> w{};
    for (int t = 0; t < N; ++t) {
        in[t] = sources[t];
        w[t] = weights.weight[t];
    }
    for (int i = 0; i < length; ++i) {
        std::uint16_t sum = 0;
        for (int t = 0; t < N; ++t)
            sum += static_cast<std::uint16_t>((std::uint32_t{in[t][i]} * w[t]) >> 16);
        out[i] = static_cast<std::uint8_t>((sum + 128) >> 8);
    }
}

// blendRows for a tap count known only at run time.
template <int... Ns>
void blend(std::integer_sequence<int, Ns...>, const Sources& sources, const SquareWeights& weights,
           std::uint8_t* out, int length) {
    ((weights.count == Ns + 1 ? blendRows<Ns + 1>(sources, weights, out, length) : void()), ...);
}

// The work of one call, shared by its threads. Tasks are numbered: first one per row of squares,
// blurred across at full width into `acrossRows`, then chunks of output rows, each blended from
// the rows of squares it needs. Threads take the next task from a shared counter, so that a thread
// the system keeps waiting does not hold the result up. Every task's bytes are the same whoever
// does it.
struct Job {
    const SquareGrid& grid;
    const std::vector<SquareWeights>& across;
    const std::vector<SquareWeights>& down;
    std::uint16_t* acrossRows; // one row of `length` per row of squares, lowest square first
    int squareRows;
    std::uint8_t* bits;
    qsizetype bytesPerLine;
    std::atomic<int> nextTask{0};
    std::atomic<int> squareRowsDone{0};

    int length() const { return 4 * static_cast<int>(across.size()); }
    int height() const { return static_cast<int>(down.size()); }
    int chunks() const { return (height() + chunkRows - 1) / chunkRows; }
    std::uint16_t* acrossRow(int square) const {
        return acrossRows + static_cast<std::ptrdiff_t>(square - grid.firstRow) * length();
    }

    static constexpr int chunkRows = 64;
};

void blurSquareRow(Job& job, int index) {
    const int square = job.grid.firstRow + index;
    blurAcross(job.grid.row(square), job.grid.firstColumn, job.across, job.acrossRow(square));
    if (++job.squareRowsDone == job.squareRows)
        job.squareRowsDone.notify_all();
}

// Output rows are blended whole: narrower strips that keep their sources in the first-level cache
// were measured slower, as the freshly zeroed pages of the output then leave the caches before
// they are written.
void blendChunk(Job& job, int chunk) {
    for (int done = job.squareRowsDone; done < job.squareRows; done = job.squareRowsDone)
        job.squareRowsDone.wait(done);
    const int begin = chunk * Job::chunkRows;
    const int end = std::min(begin + Job::chunkRows, job.height());
    for (int j = begin; j < end; ++j) {
        const SquareWeights& w = job.down[job.height() - 1 - j];
        Sources sources{};
        for (int t = 0; t < w.count; ++t)
            sources[t] = job.acrossRow(w.first + t);
        std::uint8_t* out = job.bits + j * job.bytesPerLine;
        blend(std::make_integer_sequence<int, maxTaps>{}, sources, w, out, job.length());
    }
}

void work(Job& job) {
    const int tasks = job.squareRows + job.chunks();
    for (int task = job.nextTask++; task < tasks; task = job.nextTask++) {
        if (task < job.squareRows)
            blurSquareRow(job, task);
        else
            blendChunk(job, task - job.squareRows);
    }
}

// The output image. Its first touch is a large part of the whole cost: faulting in 60 MB one
// 4 KiB page at a time takes longer than filling it, so large images ask for huge pages.
QImage allocateImage(QSize size, QImage::Format format) {
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    const std::size_t bytes = std::size_t{4} * size.width() * size.height();
    if (bytes < 2 * hugePage)
        return QImage(size, format);
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void* buffer = std::aligned_alloc(hugePage, rounded);
    if (!buffer)
        return {};
#ifdef MADV_HUGEPAGE
    madvise(buffer, rounded, MADV_HUGEPAGE); // only a hint: without huge pages, small ones serve
#endif
    QImage image(static_cast<uchar*>(buffer), size.width(), size.height(),
                 4 * qsizetype{size.width()}, format, std::free, buffer);
    if (image.isNull())
        std::free(buffer);
    return image;
}

} // namespace

QImage pixellateAndBlur(const QImage& image, double scale, int threadCount) {
    try {
        const std::vector<SquareWeights> across = axisWeights(image.width(), scale);
        const std::vector<SquareWeights> down = axisWeights(image.height(), scale);
        if (across.empty() || down.empty())
            return {};
        const SquareGrid grid = sampleSquares(image, scale, across, down);
        QImage out = allocateImage(image.size(), image.hasAlphaChannel()
                                                     ? QImage::Format_ARGB32_Premultiplied
                                                     : QImage::Format_RGB32);
        if (out.isNull())
            return {};
        const int squareRows = static_cast<int>(grid.lanes.size()) / grid.columns;
        const auto acrossRows = std::make_unique_for_overwrite<std::uint16_t[]>(
            std::size_t{4} * image.width() * squareRows);
        // bits() may detach, so it is called once here and never from the threads.
        Job job{grid, across, down, acrossRows.get(), squareRows, out.bits(), out.bytesPerLine()};

        std::vector<std::thread> helpers;
        helpers.reserve(std::max(threadCount - 1, 0));
        for (int t = 1; t < threadCount; ++t) {
            try {
                helpers.emplace_back(work, std::ref(job));
            } catch (const std::system_error&) {
                break; // the threads already running share the work
            }
        }
        work(job);
        for (std::thread& helper : helpers)
            helper.join();
        return out;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

int threadCountFor(QSize size) {
    // Below a quarter megapixel, starting a thread costs about what it saves.
    const bool large = qint64{size.width()} * size.height() >= 512 * 512;
    return large && std::thread::hardware_concurrency() > 1 ? 2 : 1;
}

} // namespace BlurKernel
