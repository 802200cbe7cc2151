// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/RawDeflater.h"

#include <algorithm>
#include <climits>

RawDeflater::RawDeflater(int level)
    : compressionLevel(level) {
    // Negative window bits: raw deflate; 8 is zlib's default memory level.
    initialised = deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

RawDeflater::~RawDeflater() {
    if (initialised)
        deflateEnd(&stream);
}

bool RawDeflater::reset() {
    fed = false;
    return deflateReset(&stream) == Z_OK &&
           deflateParams(&stream, compressionLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

bool RawDeflater::setDictionary(const uchar* data, qsizetype length) {
    return deflateSetDictionary(&stream, data, uInt(length)) == Z_OK;
}

bool RawDeflater::setStrategy(int strategy, DeflateOutput& out, qsizetype& used) {
    // deflateParams flushes by itself but fails when the output has no room for it; flushing
    // here first, where the buffer grows, leaves it nothing to write.
    if (fed && !deflateAll(nullptr, 0, Z_BLOCK, out, used))
        return false;
    return deflateParams(&stream, compressionLevel, strategy) == Z_OK;
}

bool RawDeflater::deflateAll(const uchar* input, qsizetype length, int flush, DeflateOutput& out,
                             qsizetype& used) {
    stream.next_in = const_cast<uchar*>(input);
    stream.avail_in = uInt(length);
    fed = fed || length > 0;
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
