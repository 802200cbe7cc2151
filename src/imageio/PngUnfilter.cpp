// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/PngUnfilter.h"

#include <emmintrin.h>

namespace {

enum FilterType : quint8 { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// One pixel's bytes as a 32-bit pixel: R, G, B into bits 16, 8, 0 and A into 24 (0 when absent).
template <int Channels> inline quint32 loadPixel(const uchar* in) {
    const quint32 rgb = quint32(in[0]) << 16 | quint32(in[1]) << 8 | in[2];
    if constexpr (Channels == 4)
        return rgb | quint32(in[3]) << 24;
    return rgb;
}

// Byte-wise sum and floor average of two pixels, each lane modulo 256, without carries between
// lanes.
inline quint32 addBytes(quint32 x, quint32 y) {
    return ((x & 0x7f7f7f7fU) + (y & 0x7f7f7f7fU)) ^ ((x ^ y) & 0x80808080U);
}

inline quint32 averageBytes(quint32 x, quint32 y) {
    return (x & y) + (((x ^ y) & 0xfefefefeU) >> 1);
}

// Opaque rows ignore whatever the prediction leaves in the alpha lane.
template <int Channels> constexpr quint32 alphaFill = Channels == 4 ? 0 : 0xff000000U;

template <int Channels> void unfilterNone(const uchar* in, quint32* out, int width) {
    for (int x = 0; x < width; ++x)
        out[x] = loadPixel<Channels>(in + x * Channels) | alphaFill<Channels>;
}

template <int Channels> void unfilterSub(const uchar* in, quint32* out, int width) {
    quint32 left = 0;
    for (int x = 0; x < width; ++x) {
        left = addBytes(loadPixel<Channels>(in + x * Channels), left) | alphaFill<Channels>;
        out[x] = left;
    }
}

template <int Channels>
void unfilterUp(const uchar* in, const quint32* above, quint32* out, int width) {
    for (int x = 0; x < width; ++x)
        out[x] = addBytes(loadPixel<Channels>(in + x * Channels), above[x]) | alphaFill<Channels>;
}

template <int Channels>
void unfilterAverage(const uchar* in, const quint32* above, quint32* out, int width) {
    quint32 left = 0;
    for (int x = 0; x < width; ++x) {
        // The alpha lane of an opaque row is wrong here (0 on the left edge), hence the fill.
        const quint32 left8 = Channels == 4 ? left : left & 0x00ffffffU;
        const quint32 above8 = Channels == 4 ? above[x] : above[x] & 0x00ffffffU;
        left = addBytes(loadPixel<Channels>(in + x * Channels), averageBytes(left8, above8)) |
               alphaFill<Channels>;
        out[x] = left;
    }
}

inline __m128i widen(quint32 pixel) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), _mm_setzero_si128());
}

inline __m128i absolute(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// Paeth on 16-bit lanes, branch-free. The left pixel is the only value carried from one pixel to
// the next, so the loop runs at the latency of this chain, not at the processor's throughput.
inline __m128i paeth(__m128i left, __m128i up, __m128i upLeft, __m128i value) {
    const __m128i upMinusCorner = _mm_sub_epi16(up, upLeft);
    const __m128i leftMinusCorner = _mm_sub_epi16(left, upLeft);
    const __m128i distLeft = absolute(upMinusCorner);
    const __m128i distUp = absolute(leftMinusCorner);
    const __m128i distCorner = absolute(_mm_add_epi16(upMinusCorner, leftMinusCorner));
    const __m128i smallest = _mm_min_epi16(distLeft, _mm_min_epi16(distUp, distCorner));
    const __m128i takeLeft = _mm_cmpeq_epi16(smallest, distLeft);
    const __m128i takeUp = _mm_cmpeq_epi16(smallest, distUp);
    const __m128i upOrCorner =
        _mm_or_si128(_mm_and_si128(takeUp, up), _mm_andnot_si128(takeUp, upLeft));
    const __m128i predicted =
        _mm_or_si128(_mm_and_si128(takeLeft, left), _mm_andnot_si128(takeLeft, upOrCorner));
    return _mm_and_si128(_mm_add_epi16(predicted, value), _mm_set1_epi16(0xff));
}

template <int Channels> inline quint32 narrow(__m128i pixel) {
    return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(pixel, pixel))) | alphaFill<Channels>;
}

template <int Channels>
void unfilterPaeth(const uchar* in, const quint32* above, quint32* out, int width) {
    __m128i left = _mm_setzero_si128();
    __m128i upLeft = _mm_setzero_si128();
    for (int x = 0; x < width; ++x) {
        const __m128i up = widen(above[x]);
        left = paeth(left, up, upLeft, widen(loadPixel<Channels>(in + x * Channels)));
        upLeft = up;
        out[x] = narrow<Channels>(left);
    }
}

// Two PAETH rows at once in one register, the second row one pixel behind the first: lanes 0-3
// hold the first row's pixel x, lanes 4-7 the second row's pixel x - 1, which lies under the
// first row's pixel x - 1 just computed. The two chains cost one, and screenshots are mostly
// PAETH rows, one after the other.
template <int Channels>
void unfilterPaethPair(const uchar* in0, const uchar* in1, const quint32* above, quint32* out0,
                       quint32* out1, int width) {
    const __m128i zero = _mm_setzero_si128();
    const auto values = [&](quint32 first, quint32 second) {
        const quint64 both = first | quint64(second) << 32;
        return _mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(both)), zero);
    };
    // The second row starts with nothing on its left or above-left.
    __m128i upLeft = widen(above[0]);
    __m128i left = paeth(zero, upLeft, zero, widen(loadPixel<Channels>(in0)));
    out0[0] = narrow<Channels>(left);
    for (int x = 1; x < width; ++x) {
        const __m128i up = _mm_unpacklo_epi64(widen(above[x]), left);
        left = paeth(left, up, upLeft,
                     values(loadPixel<Channels>(in0 + x * Channels),
                            loadPixel<Channels>(in1 + (x - 1) * Channels)));
        upLeft = up;
        const auto both = quint64(_mm_cvtsi128_si64(_mm_packus_epi16(left, left)));
        out0[x] = quint32(both) | alphaFill<Channels>;
        out1[x - 1] = quint32(both >> 32) | alphaFill<Channels>;
    }
    const __m128i up = _mm_unpacklo_epi64(zero, left);
    left = paeth(left, up, upLeft, values(0, loadPixel<Channels>(in1 + (width - 1) * Channels)));
    const auto both = quint64(_mm_cvtsi128_si64(_mm_packus_epi16(left, left)));
    out1[width - 1] = quint32(both >> 32) | alphaFill<Channels>;
}

template <int Channels>
bool unfilter(quint8 filterType, const uchar* in, const quint32* above, quint32* out, int width) {
    // Without a row above, UP predicts 0 (a copy) and PAETH always picks the left pixel (SUB).
    if (!above) {
        if (filterType == Up)
            filterType = None;
        else if (filterType == Paeth)
            filterType = Sub;
    }
    switch (filterType) {
    case None:
        unfilterNone<Channels>(in, out, width);
        return true;
    case Sub:
        unfilterSub<Channels>(in, out, width);
        return true;
    case Up:
        unfilterUp<Channels>(in, above, out, width);
        return true;
    case Average:
        if (above) {
            unfilterAverage<Channels>(in, above, out, width);
            return true;
        }
        break;
    case Paeth:
        unfilterPaeth<Channels>(in, above, out, width);
        return true;
    default:
        return false;
    }
    // AVERAGE on the first row: half the left pixel only.
    quint32 left = 0;
    for (int x = 0; x < width; ++x) {
        const quint32 left8 = Channels == 4 ? left : left & 0x00ffffffU;
        left = addBytes(loadPixel<Channels>(in + x * Channels), (left8 >> 1) & 0x7f7f7f7fU) |
               alphaFill<Channels>;
        out[x] = left;
    }
    return true;
}

} // namespace

namespace {

template <int Channels> bool unfilterAll(const uchar* scanlines, QImage& image) {
    const int width = image.width();
    const qsizetype scanline = 1 + qsizetype(width) * Channels;
    const quint32* above = nullptr;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = scanlines + y * scanline;
        auto* out = reinterpret_cast<quint32*>(image.scanLine(y));
        const bool pair =
            above && in[0] == Paeth && y + 1 < image.height() && in[scanline] == Paeth;
        if (pair) {
            auto* next = reinterpret_cast<quint32*>(image.scanLine(y + 1));
            unfilterPaethPair<Channels>(in + 1, in + scanline + 1, above, out, next, width);
            above = next;
            ++y;
            continue;
        }
        if (!unfilter<Channels>(in[0], in + 1, above, out, width))
            return false;
        above = out;
    }
    return true;
}

} // namespace

bool unfilterScanlines(const uchar* scanlines, int channels, QImage& image) {
    if (channels == 4)
        return unfilterAll<4>(scanlines, image);
    return unfilterAll<3>(scanlines, image);
}
