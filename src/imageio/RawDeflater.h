// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QtGlobal>

#include <zlib.h>

#include <memory>
#include <utility>
#include <vector>

// Bytes that resize() leaves as they are instead of zeroing: deflate output is written before it
// is read, and zeroing a buffer sized for the worst case touches pages the output never reaches.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
    template <class U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <class U, class... Args> void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
using DeflateOutput = std::vector<uchar, UninitialisedAllocator<uchar>>;

// A zlib deflater writing raw deflate data (no header, no checksum), for streams assembled from
// pieces made apart.
class RawDeflater {
public:
    explicit RawDeflater(int level);
    ~RawDeflater();
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    bool ok() const { return initialised; }

    // Starts a new stream at the same level with the default strategy, keeping the memory.
    bool reset();

    // Makes `data` the history that matches may refer to, as if it had just been deflated.
    bool setDictionary(const uchar* data, qsizetype length);

    // Ends the current block (if any input went in) and goes on with another strategy.
    bool setStrategy(int strategy, DeflateOutput& out, qsizetype& used);

    // Deflates all of `input` with the given zlib flush mode, appending to `out` from `used` on
    // and growing it as needed.
    bool deflateAll(const uchar* input, qsizetype length, int flush, DeflateOutput& out,
                    qsizetype& used);

private:
    z_stream stream{};
    int compressionLevel;
    bool initialised = false;
    bool fed = false; // whether any input went in beyond the dictionary
};
