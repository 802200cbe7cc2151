#include "imageio/RawDeflater.h"

#include <algorithm>
#include <climits>

RawDeflater::RawDeflater(int level)
    : m_level(level) {
    // Negative window bits: raw deflate; 8 is zlib's default memory level.
    m_ok = deflateInit2(&m_z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

RawDeflater::~RawDeflater() {
    if (m_ok)
        deflateEnd(&m_z);
}

bool RawDeflater::setDictionary(const uchar* data, qsizetype length) {
    return deflateSetDictionary(&m_z, data, uInt(length)) == Z_OK;
}

bool RawDeflater::setStrategy(int strategy, std::vector<uchar>& out, qsizetype& used) {
    // deflateParams flushes by itself but fails when the output has no room for it; flushing
    // here first, where the buffer grows, leaves it nothing to write.
    if (m_fed && !deflateAll(nullptr, 0, Z_BLOCK, out, used))
        return false;
    return deflateParams(&m_z, m_level, strategy) == Z_OK;
}

bool RawDeflater::deflateAll(const uchar* input, qsizetype length, int flush,
                             std::vector<uchar>& out, qsizetype& used) {
    m_z.next_in = const_cast<uchar*>(input);
    m_z.avail_in = uInt(length);
    m_fed = m_fed || length > 0;
    for (;;) {
        if (used == qsizetype(out.size()))
            out.resize(out.size() * 2 + 65536);
        const qsizetype room = std::min<qsizetype>(qsizetype(out.size()) - used, UINT_MAX);
        m_z.next_out = out.data() + used;
        m_z.avail_out = uInt(room);
        const int result = deflate(&m_z, flush);
        used += room - qsizetype(m_z.avail_out);
        if (result == Z_STREAM_END)
            return true;
        if (result == Z_STREAM_ERROR)
            return false;
        // Room left means zlib has done all it can; only Z_FINISH must also have ended.
        if (m_z.avail_out != 0)
            return flush != Z_FINISH;
    }
}
