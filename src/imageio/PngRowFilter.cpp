// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/PngRowFilter.h"

#include "imageio/PngFilterKernel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace {

enum FilterType : uchar { filterSub = 1, filterUp = 2, filterPaeth = 4 };

// The absolute value of a byte read as signed: how far a filtered byte is from zero.
inline uchar distance(uchar d) {
    return std::min(d, uchar(-d));
}

inline uchar paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return uchar(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Filters bytes [begin, end) of the row, begin at least Bpp.
template <int Bpp>
void filterScalar(const uchar* cur, const uchar* prev, qsizetype begin, qsizetype end, uchar* sub,
                  uchar* up, uchar* paeth, PngFilterCosts& costs) {
    for (qsizetype i = begin; i < end; ++i) {
        const uchar x = cur[i], a = cur[i - Bpp], b = prev[i], c = prev[i - Bpp];
        sub[i] = uchar(x - a);
        up[i] = uchar(x - b);
        paeth[i] = uchar(x - paethPredictor(a, b, c));
        costs.sub += distance(sub[i]);
        costs.up += distance(up[i]);
        costs.paeth += distance(paeth[i]);
    }
}

#if defined(__SSE2__)
struct Sse2Lanes {
    using V = __m128i;
    static constexpr int bytes = 16;
    static V load(const uchar* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void store(uchar* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V zero() { return _mm_setzero_si128(); }
    static V low16(V v) { return _mm_unpacklo_epi8(v, zero()); }
    static V high16(V v) { return _mm_unpackhi_epi8(v, zero()); }
    static V pack16(V low, V high) { return _mm_packus_epi16(low, high); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V max16(V a, V b) { return _mm_max_epi16(a, b); }
    static V greater16(V a, V b) { return _mm_cmpgt_epi16(a, b); }
    static V bitAnd(V a, V b) { return _mm_and_si128(a, b); }
    static V andNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V bitOr(V a, V b) { return _mm_or_si128(a, b); }
    static V sub8(V a, V b) { return _mm_sub_epi8(a, b); }
    static V minU8(V a, V b) { return _mm_min_epu8(a, b); }
    static V sumBytes(V v) { return _mm_sad_epu8(v, zero()); }
    static V add64(V a, V b) { return _mm_add_epi64(a, b); }
    static uint64_t total(V v) {
        return uint64_t(_mm_cvtsi128_si64(v)) +
               uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
    }
};
#endif

// The three candidates of one row and their costs. The first pixel has no left neighbour
// (a = c = 0), where the Paeth predictor always picks b.
template <int Bpp>
PngFilterCosts filterCandidates(const uchar* cur, const uchar* prev, qsizetype n, uchar* sub,
                                uchar* up, uchar* paeth) {
    PngFilterCosts costs;
    for (qsizetype i = 0; i < Bpp; ++i) {
        sub[i] = cur[i];
        up[i] = paeth[i] = uchar(cur[i] - prev[i]);
        costs.sub += distance(sub[i]);
        costs.up += distance(up[i]);
        costs.paeth += distance(paeth[i]);
    }
    qsizetype done = Bpp;
#if defined(PM_FILTER_AVX2)
    // Thirty-two bytes a step where the processor can: about a third less time filtering.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        done = pngfilter::filterVectorAvx2(Bpp, cur, prev, done, n, sub, up, paeth, costs);
#endif
#if defined(__SSE2__)
    done = pngfilter::filterVector<Sse2Lanes, Bpp>(cur, prev, done, n, sub, up, paeth, costs);
#endif
    filterScalar<Bpp>(cur, prev, done, n, sub, up, paeth, costs);
    return costs;
}

template <int Bpp>
void filterRow(const uchar* cur, const uchar* prev, qsizetype n, uchar* scratch, uchar* out) {
    uchar* sub = scratch;
    uchar* up = scratch + n;
    uchar* paeth = scratch + 2 * n;
    const PngFilterCosts costs = filterCandidates<Bpp>(cur, prev, n, sub, up, paeth);
    // Ties go to the cheaper filter to decode, as the order here says.
    if (costs.up <= costs.sub && costs.up <= costs.paeth) {
        out[0] = filterUp;
        std::memcpy(out + 1, up, size_t(n));
    } else if (costs.sub <= costs.paeth) {
        out[0] = filterSub;
        std::memcpy(out + 1, sub, size_t(n));
    } else {
        out[0] = filterPaeth;
        std::memcpy(out + 1, paeth, size_t(n));
    }
}

// Bytes packRgb may write past the end of a row.
constexpr qsizetype packSlack = 8;

#if defined(__x86_64__) || defined(__i386__)
// Four pixels per step, BGRX to RGB in one byte shuffle, on processors with SSSE3 (nearly every
// one that runs this): a third of the time the 64-bit steps below take. The 16-byte store's last
// four bytes are the next step's to overwrite. Returns how many pixels are done.
__attribute__((target("ssse3"))) int packRgbShuffled(const QRgb* pixels, int width, uchar* out) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(four, order));
    }
    return x;
}
#endif

// Two pixels per step: BGRX BGRX (as they lie on little-endian machines) becomes RGB RGB in one
// 8-byte store whose last two bytes the next step overwrites; `out` has room for them.
void packRgb(const QRgb* pixels, int width, uchar* out) {
    int x = 0;
#if defined(__x86_64__) || defined(__i386__)
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles)
        x = packRgbShuffled(pixels, width, out);
#endif
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // Masks of bytes 0 and 1 of each of the two pixels.
        constexpr uint64_t low = 0x000000FF000000FFull, middle = low << 8;
        for (; x + 2 <= width; x += 2) {
            uint64_t q;
            std::memcpy(&q, pixels + x, 8);
            q = ((q >> 16) & low) | (q & middle) | ((q & low) << 16);
            q = (q & 0xFFFFFFull) | ((q >> 8) & 0xFFFFFF000000ull);
            std::memcpy(out + 3 * x, &q, 8);
        }
    }
    for (; x < width; ++x) {
        const QRgb p = pixels[x];
        out[3 * x] = uchar(qRed(p));
        out[3 * x + 1] = uchar(qGreen(p));
        out[3 * x + 2] = uchar(qBlue(p));
    }
}

} // namespace

PngRowFilter::PngRowFilter(const QImage& image, bool withAlpha)
    : source(image)
    , channelBytes(withAlpha ? 4 : 3)
    , packedRowBytes(qsizetype(image.width()) * channelBytes)
    , rowScratch(size_t(2 * (packedRowBytes + packSlack) + 3 * packedRowBytes)) {}

void PngRowFilter::pack(int y, uchar* out) const {
    const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    const int width = source.width();
    if (channelBytes == 3) {
        packRgb(pixels, width, out);
        return;
    }
    for (int x = 0; x < width; ++x) {
        const QRgb p = pixels[x];
        out[4 * x] = uchar(qRed(p));
        out[4 * x + 1] = uchar(qGreen(p));
        out[4 * x + 2] = uchar(qBlue(p));
        out[4 * x + 3] = uchar(qAlpha(p));
    }
}

void PngRowFilter::filter(int first, int last, uchar* out) {
    uchar* prev = rowScratch.data();
    uchar* cur = prev + packedRowBytes + packSlack;
    uchar* candidates = cur + packedRowBytes + packSlack;
    // Above the first row, PNG filters see a row of zeros.
    if (first == 0)
        std::memset(prev, 0, size_t(packedRowBytes));
    else
        pack(first - 1, prev);
    for (int y = first; y < last; ++y) {
        pack(y, cur);
        if (channelBytes == 3)
            filterRow<3>(cur, prev, packedRowBytes, candidates, out);
        else
            filterRow<4>(cur, prev, packedRowBytes, candidates, out);
        out += scanlineBytes();
        std::swap(prev, cur);
    }
}
