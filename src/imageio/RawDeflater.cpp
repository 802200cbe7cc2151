// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/RawDeflater.h"

#include <algorithm>
#include <climits>

namespace {

// Whether zlib searches for matches in a mode: not when storing, nor for run-length or
// Huffman-only coding. Levels 1 to 3 search greedily, the others lazily.
bool searches(const DeflateMode& mode) {
    return mode.level > 0 && mode.strategy != Z_RLE && mode.strategy != Z_HUFFMAN_ONLY;
}

} // namespace

RawDeflater::RawDeflater(const DeflateMode& mode) {
    // Negative window bits: raw deflate; 8 is zlib's default memory level.
    initialised =
        deflateInit2(&stream, mode.level, Z_DEFLATED, -15, 8, mode.strategy) == Z_OK && apply(mode);
}

RawDeflater::~RawDeflater() {
    if (initialised)
        deflateEnd(&stream);
}

// deflateParams leaves the search limits alone unless the level changes, and deflateReset brings
// back the level's own: the mode's are set again each time.
bool RawDeflater::apply(const DeflateMode& mode) {
    lazy = searches(mode) && mode.level >= 4;
    return deflateParams(&stream, mode.level, mode.strategy) == Z_OK &&
           deflateTune(&stream, mode.good, mode.lazy, mode.nice, mode.chain) == Z_OK;
}

bool RawDeflater::reset(const DeflateMode& mode) {
    fed = false;
    lazyRan = false;
    return deflateReset(&stream) == Z_OK && apply(mode);
}

bool RawDeflater::setDictionary(const uchar* data, qsizetype length) {
    return deflateSetDictionary(&stream, data, uInt(length)) == Z_OK;
}

bool RawDeflater::setMode(const DeflateMode& mode, DeflateOutput& out, qsizetype& used) {
    // deflateParams flushes by itself but fails when the output has no room for it; flushing
    // here first, where the buffer grows, leaves it nothing to write.
    if (fed && !deflateAll(nullptr, 0, Z_BLOCK, out, used))
        return false;
    return apply(mode);
}

bool RawDeflater::needsNewStream(const DeflateMode& mode) const {
    return lazyRan && searches(mode) && mode.level < 4;
}

bool RawDeflater::deflateAll(const uchar* input, qsizetype length, int flush, DeflateOutput& out,
                             qsizetype& used) {
    stream.next_in = const_cast<uchar*>(input);
    stream.avail_in = uInt(length);
    fed = fed || length > 0;
    lazyRan = lazyRan || (lazy && length > 0);
    for (;;) {
        if (used == qsizetype(out.size()))
            out.resize(out.size() * 2 + 65536);
        const qsizetype room = std::min<qsizetype>(qsizetype(out.size()) - used, UINT_MAX);
        stream.next_out = out.data() + used;
        stream.avail_out = uInt(room);
        const int result = deflate(&stream, flush);
        used += room - qsizetype(stream.avail_out);
        if (result == Z_STREAM_END)
            return true;
        if (result == Z_STREAM_ERROR)
            return false;
        // Room left means zlib has done all it can; only Z_FINISH must also have ended.
        if (stream.avail_out != 0)
            return flush != Z_FINISH;
    }
}
