#include "imageio/DecodeLimits.h"

namespace {

// Screenshots of the largest desktops must open: up to 16384 × 16384 pixels, no side longer
// than a PNG or JPEG header of a sane file states.
constexpr qint64 kMaxSide = 65535;
constexpr qint64 kMaxPixels = qint64(16384) * 16384;

} // namespace

bool isDecodableSize(QSize size) {
    return size.width() <= kMaxSide && size.height() <= kMaxSide &&
           qint64(size.width()) * size.height() <= kMaxPixels;
}
