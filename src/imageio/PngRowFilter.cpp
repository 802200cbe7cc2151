// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/PngRowFilter.h"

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

struct Costs {
    uint64_t sub = 0, up = 0, paeth = 0;
};

// Filters bytes [begin, end) of the row, begin at least Bpp.
template <int Bpp>
void filterScalar(const uchar* cur, const uchar* prev, qsizetype begin, qsizetype end, uchar* sub,
                  uchar* up, uchar* paeth, Costs& costs) {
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
inline __m128i distance16(__m128i d) {
    return _mm_min_epu8(d, _mm_sub_epi8(_mm_setzero_si128(), d));
}

inline __m128i abs16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// The Paeth predictor on eight 16-bit lanes, with the same tie order as the scalar one.
inline __m128i paeth8(__m128i a, __m128i b, __m128i c) {
    const __m128i bc = _mm_sub_epi16(b, c);
    const __m128i ac = _mm_sub_epi16(a, c);
    const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
    return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
}

inline uint64_t horizontalSum(__m128i v) {
    return uint64_t(_mm_cvtsi128_si64(v)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}

// Sixteen bytes at a time; returns where the scalar tail has to take over.
template <int Bpp>
qsizetype filterVector(const uchar* cur, const uchar* prev, qsizetype n, uchar* sub, uchar* up,
                       uchar* paeth, Costs& costs) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sumSub = zero, sumUp = zero, sumPaeth = zero;
    const auto load = [](const uchar* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const auto store = [](uchar* p, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    };
    qsizetype i = Bpp;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = load(cur + i), a = load(cur + i - Bpp);
        const __m128i b = load(prev + i), c = load(prev + i - Bpp);
        const __m128i low = paeth8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                                   _mm_unpacklo_epi8(c, zero));
        const __m128i high = paeth8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
                                    _mm_unpackhi_epi8(c, zero));
        const __m128i s = _mm_sub_epi8(x, a), u = _mm_sub_epi8(x, b);
        const __m128i p = _mm_sub_epi8(x, _mm_packus_epi16(low, high));
        store(sub + i, s);
        store(up + i, u);
        store(paeth + i, p);
        sumSub = _mm_add_epi64(sumSub, _mm_sad_epu8(distance16(s), zero));
        sumUp = _mm_add_epi64(sumUp, _mm_sad_epu8(distance16(u), zero));
        sumPaeth = _mm_add_epi64(sumPaeth, _mm_sad_epu8(distance16(p), zero));
    }
    costs.sub += horizontalSum(sumSub);
    costs.up += horizontalSum(sumUp);
    costs.paeth += horizontalSum(sumPaeth);
    return i;
}
#endif

// The three candidates of one row and their costs. The first pixel has no left neighbour
// (a = c = 0), where the Paeth predictor always picks b.
template <int Bpp>
Costs filterCandidates(const uchar* cur, const uchar* prev, qsizetype n, uchar* sub, uchar* up,
                       uchar* paeth) {
    Costs costs;
    for (qsizetype i = 0; i < Bpp; ++i) {
        sub[i] = cur[i];
        up[i] = paeth[i] = uchar(cur[i] - prev[i]);
        costs.sub += distance(sub[i]);
        costs.up += distance(up[i]);
        costs.paeth += distance(paeth[i]);
    }
    qsizetype done = Bpp;
#if defined(__SSE2__)
    done = filterVector<Bpp>(cur, prev, n, sub, up, paeth, costs);
#endif
    filterScalar<Bpp>(cur, prev, done, n, sub, up, paeth, costs);
    return costs;
}

template <int Bpp>
void filterRow(const uchar* cur, const uchar* prev, qsizetype n, uchar* scratch, uchar* out) {
    uchar* sub = scratch;
    uchar* up = scratch + n;
    uchar* paeth = scratch + 2 * n;
    const Costs costs = filterCandidates<Bpp>(cur, prev, n, sub, up, paeth);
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
