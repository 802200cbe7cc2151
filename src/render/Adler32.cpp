#include "Adler32.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t adlerBase = 65521;
// The most bytes after which the sums, started below the base, still fit in 32 bits.
constexpr std::size_t adlerRun = 5552;

#if defined(__SSE2__)
uint32_t horizontalSum32(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return uint32_t(_mm_cvtsi128_si32(v));
}

// Whole 16-byte blocks of one run. Over a run of n bytes, s1 grows by the byte sum and s2 by
// n · s1 plus every byte weighted by how many bytes remain from it to the end: 16 × the sums of
// the blocks before each block, plus 16 down to 1 within the block.
void addBlocks(uint32_t& s1, uint32_t& s2, const unsigned char* data, std::size_t blocks) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstHalf = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i secondHalf = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i sums = zero, sumsBefore = zero, weighted = zero;
    for (std::size_t i = 0; i < blocks; ++i, data += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        sumsBefore = _mm_add_epi32(sumsBefore, sums);
        sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
        weighted =
            _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), firstHalf));
        weighted =
            _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), secondHalf));
    }
    const uint64_t n = 16 * uint64_t(blocks);
    const uint64_t s2Sum =
        s2 + n * s1 + 16 * uint64_t(horizontalSum32(sumsBefore)) + horizontalSum32(weighted);
    s1 = uint32_t((s1 + uint64_t(horizontalSum32(sums))) % adlerBase);
    s2 = uint32_t(s2Sum % adlerBase);
}
#endif

} // namespace

uint32_t adler32Update(uint32_t adler, const unsigned char* data, std::size_t length) {
    uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
    while (length > 0) {
        std::size_t run = std::min(length, adlerRun);
        length -= run;
#if defined(__SSE2__)
        addBlocks(s1, s2, data, run / 16);
        data += run & ~std::size_t(15);
        run &= 15;
#endif
        for (; run > 0; --run) {
            s1 += *data++;
            s2 += s1;
        }
        s1 %= adlerBase;
        s2 %= adlerBase;
    }
    return s2 << 16 | s1;
}
