// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// The vector loop of PngRowFilter, written once for any width of vector: `Lanes` wraps one
// instruction set's registers (SSE2's in PngRowFilter.cpp, AVX2's in PngFilterAvx2.cpp, which is
// built for AVX2 alone). Only templates live here, so that no function built for AVX2 can stand
// in for one that other processors run.

#include <QtGlobal>

#include <cstdint>

struct PngFilterCosts {
    uint64_t sub = 0, up = 0, paeth = 0;
};

namespace pngfilter {

template <class Lanes> typename Lanes::V distance(typename Lanes::V d) {
    return Lanes::minU8(d, Lanes::sub8(Lanes::zero(), d));
}

template <class Lanes> typename Lanes::V abs16(typename Lanes::V v) {
    return Lanes::max16(v, Lanes::sub16(Lanes::zero(), v));
}

// The Paeth predictor on 16-bit lanes, with the same tie order as the scalar one.
template <class Lanes>
typename Lanes::V paeth(typename Lanes::V a, typename Lanes::V b, typename Lanes::V c) {
    using V = typename Lanes::V;
    const V bc = Lanes::sub16(b, c);
    const V ac = Lanes::sub16(a, c);
    const V pa = abs16<Lanes>(bc), pb = abs16<Lanes>(ac), pc = abs16<Lanes>(Lanes::add16(bc, ac));
    const V notA = Lanes::bitOr(Lanes::greater16(pa, pb), Lanes::greater16(pa, pc));
    const V notB = Lanes::greater16(pb, pc);
    const V bOrC = Lanes::bitOr(Lanes::andNot(notB, b), Lanes::bitAnd(notB, c));
    return Lanes::bitOr(Lanes::andNot(notA, a), Lanes::bitAnd(notA, bOrC));
}

// Bytes [from, ...) of the row's three candidates, a vector at a time, `from` at least Bpp;
// returns where the next, narrower loop has to take over.
template <class Lanes, int Bpp>
qsizetype filterVector(const uchar* cur, const uchar* prev, qsizetype from, qsizetype n, uchar* sub,
                       uchar* up, uchar* paeth, PngFilterCosts& costs) {
    using V = typename Lanes::V;
    const V zero = Lanes::zero();
    V sumSub = zero, sumUp = zero, sumPaeth = zero;
    qsizetype i = from;
    for (; i + Lanes::bytes <= n; i += Lanes::bytes) {
        const V x = Lanes::load(cur + i), a = Lanes::load(cur + i - Bpp);
        const V b = Lanes::load(prev + i), c = Lanes::load(prev + i - Bpp);
        const V low = pngfilter::paeth<Lanes>(Lanes::low16(a), Lanes::low16(b), Lanes::low16(c));
        const V high =
            pngfilter::paeth<Lanes>(Lanes::high16(a), Lanes::high16(b), Lanes::high16(c));
        const V s = Lanes::sub8(x, a), u = Lanes::sub8(x, b);
        const V p = Lanes::sub8(x, Lanes::pack16(low, high));
        Lanes::store(sub + i, s);
        Lanes::store(up + i, u);
        Lanes::store(paeth + i, p);
        sumSub = Lanes::add64(sumSub, Lanes::sumBytes(distance<Lanes>(s)));
        sumUp = Lanes::add64(sumUp, Lanes::sumBytes(distance<Lanes>(u)));
        sumPaeth = Lanes::add64(sumPaeth, Lanes::sumBytes(distance<Lanes>(p)));
    }
    costs.sub += Lanes::total(sumSub);
    costs.up += Lanes::total(sumUp);
    costs.paeth += Lanes::total(sumPaeth);
    return i;
}

// In PngFilterAvx2.cpp: filterVector thirty-two bytes at a time, for 3 or 4 bytes per pixel.
// Only for processors that have AVX2.
qsizetype filterVectorAvx2(int bytesPerPixel, const uchar* cur, const uchar* prev, qsizetype from,
                           qsizetype n, uchar* sub, uchar* up, uchar* paeth, PngFilterCosts& costs);

} // namespace pngfilter
