// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QtGlobal>

#include <zlib.h>

#include <vector>

// A zlib deflater writing raw deflate data (no header, no checksum), for streams assembled from
// pieces made apart.
class RawDeflater {
public:
    explicit RawDeflater(int level);
    ~RawDeflater();
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    bool ok() const { return initialised; }

    // Makes `data` the history that matches may refer to, as if it had just been deflated.
    bool setDictionary(const uchar* data, qsizetype length);

    // Ends the current block (if any input went in) and goes on with another strategy.
    bool setStrategy(int strategy, std::vector<uchar>& out, qsizetype& used);

    // Deflates all of `input` with the given zlib flush mode, appending to `out` from `used` on
    // and growing it as needed.
    bool deflateAll(const uchar* input, qsizetype length, int flush, std::vector<uchar>& out,
                    qsizetype& used);

private:
    z_stream stream{};
    int compressionLevel;
    bool initialised = false;
    bool fed = false; // whether any input went in beyond the dictionary
};
