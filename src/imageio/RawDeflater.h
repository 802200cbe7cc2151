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

// How zlib deflates: a level, a strategy, and the limits of the search for matches, as
// deflateTune takes them, in place of the level's own (the defaults are level 6's).
struct DeflateMode {
    int level = 6;
    int strategy = Z_DEFAULT_STRATEGY;
    int good = 8, lazy = 16, nice = 128, chain = 128;
    bool operator==(const DeflateMode&) const = default;
};

// A zlib deflater writing raw deflate data (no header, no checksum), for streams assembled from
// pieces made apart.
class RawDeflater {
public:
    explicit RawDeflater(const DeflateMode& mode);
    ~RawDeflater();
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    bool ok() const { return initialised; }

    // Starts a new stream in `mode`, keeping the memory.
    bool reset(const DeflateMode& mode);

    // Makes `data` the history that matches may refer to, as if it had just been deflated.
    bool setDictionary(const uchar* data, qsizetype length);

    // Ends the current block (if any input went in) and goes on in `mode`.
    bool setMode(const DeflateMode& mode, DeflateOutput& out, qsizetype& used);

    // Whether going on in `mode` takes a new stream. Once the lazy matcher (levels 4 to 9) has
    // run, the greedy one (levels 1 to 3) inherits its last match length as the length to beat
    // and finds few matches: files came out 8 % larger than with either matcher alone.
    bool needsNewStream(const DeflateMode& mode) const;

    // Deflates all of `input` with the given zlib flush mode, appending to `out` from `used` on
    // and growing it as needed.
    bool deflateAll(const uchar* input, qsizetype length, int flush, DeflateOutput& out,
                    qsizetype& used);

private:
    bool apply(const DeflateMode& mode);

    z_stream stream{};
    bool initialised = false;
    bool fed = false;     // whether any input went in beyond the dictionary
    bool lazy = false;    // whether the current mode matches lazily
    bool lazyRan = false; // whether the lazy matcher saw input since the stream began
};
