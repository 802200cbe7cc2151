// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Built with AVX2 enabled: nothing else may be compiled here.
#include "imageio/PngFilterKernel.h"

#include <immintrin.h>

namespace {

// Unpacking and packing work within each 128-bit half, and undo each other, so the bytes come
// back in order.
struct Avx2Lanes {
    using V = __m256i;
    static constexpr int bytes = 32;
    // The unaligned forms accept any address, so a row pointer needs no 32-byte alignment.
    static V load(const uchar* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void store(uchar* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V zero() { return _mm256_setzero_si256(); }
    // Widens bytes 0 to 7 and 16 to 23, not the first sixteen; high16 takes 8 to 15 and 24 to 31.
    static V low16(V v) { return _mm256_unpacklo_epi8(v, zero()); }
    static V high16(V v) { return _mm256_unpackhi_epi8(v, zero()); }
    // Saturates signed words to 0..255: -3 becomes 0 and 300 becomes 255.
    static V pack16(V low, V high) { return _mm256_packus_epi16(low, high); }
    static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V max16(V a, V b) { return _mm256_max_epi16(a, b); }
    // A signed comparison that sets a word to 0xFFFF where a > b and to 0 elsewhere, ready for use
    // as a mask.
    static V greater16(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
    static V bitAnd(V a, V b) { return _mm256_and_si256(a, b); }
    // The first operand is the one inverted: (~a) & b, so swapping the arguments changes the
    // result.
    static V andNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V bitOr(V a, V b) { return _mm256_or_si256(a, b); }
    // Wraps modulo 256 without saturating: 3 - 5 gives 254.
    static V sub8(V a, V b) { return _mm256_sub_epi8(a, b); }
    static V minU8(V a, V b) { return _mm256_min_epu8(a, b); }
    // Yields four 64-bit sums of eight unsigned bytes, each at most 2040.
    static V sumBytes(V v) { return _mm256_sad_epu8(v, zero()); }
    static V add64(V a, V b) { return _mm256_add_epi64(a, b); }
    static uint64_t total(V v) {
        return uint64_t(_mm256_extract_epi64(v, 0)) + uint64_t(_mm256_extract_epi64(v, 1)) +
               uint64_t(_mm256_extract_epi64(v, 2)) + uint64_t(_mm256_extract_epi64(v, 3));
    }
};

} // namespace

// The CPU must support AVX2, or these instructions fault.
qsizetype pngfilter::filterVectorAvx2(int bytesPerPixel, const uchar* cur, const uchar* prev,
                                      qsizetype from, qsizetype n, uchar* sub, uchar* up,
                                      uchar* paeth, PngFilterCosts& costs) {
    // Pixel size becomes a template argument here; anything but 3 runs as 4.
    return bytesPerPixel == 3
               ? filterVector<Avx2Lanes, 3>(cur, prev, from, n, sub, up, paeth, costs)
               : filterVector<Avx2Lanes, 4>(cur, prev, from, n, sub, up, paeth, costs);
}
