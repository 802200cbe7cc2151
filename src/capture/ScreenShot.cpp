// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/ScreenShot.h"

#include <QRegion>

#include <algorithm>

// Cuts, measures and fills a stitched picture in which a desktop point sits at that point minus
// `origin`. Callers speak in desktop coordinates, and both view() and blackenUncovered() subtract
// the origin before touching pixels. The screen list and the image must therefore describe the
// same area.
QImage ScreenShot::view(const QRect& desktopRect) const {
    const QRect kept = desktopRect & bounds();
    if (kept.isEmpty())
        return {};
    if (kept == bounds())
        return image;
    const QPoint at = kept.topLeft() - origin;
    // The offset is in bytes: 50 pixels in, at 32 bits each, is 200. The cut keeps the whole
    // image's stride, as its rows stay where they are.
    const uchar* first = image.constScanLine(at.y()) + qsizetype(at.x()) * (image.depth() / 8);
    return QImage(first, kept.width(), kept.height(), image.bytesPerLine(), image.format());
}

double ScreenShot::devicePixelRatio(const QRect& desktopRect) const {
    double largest = 0;
    for (const ScreenArea& screen : screens) {
        if (desktopRect.isNull() || screen.geometry.intersects(desktopRect))
            largest = std::max(largest, screen.devicePixelRatio);
    }
    return largest > 0 ? largest : 1.0;
}

QRect boundingRect(const std::vector<ScreenArea>& screens) {
    QRect bounds;
    for (const ScreenArea& screen : screens)
        bounds |= screen.geometry;
    return bounds;
}

std::size_t primaryScreenIndex(const std::vector<ScreenArea>& screens) {
    const auto primary = std::find_if(screens.begin(), screens.end(),
                                      [](const ScreenArea& screen) { return screen.primary; });
    // An empty list gives 0 too, so index with the result only when there is a screen.
    return primary == screens.end() ? 0 : std::size_t(primary - screens.begin());
}

void blackenUncovered(QImage& image, QPoint origin, const std::vector<ScreenArea>& screens) {
    QRegion uncovered(QRect(origin, image.size()));
    for (const ScreenArea& screen : screens)
        uncovered -= screen.geometry;
    constexpr QRgb black = 0xff000000;
    // A 1920x1080 screen at (0, 0) with a 1280x1024 one at (1920, 0) leaves one rectangle, 1280x56
    // at (1920, 1024).
    for (const QRect& rect : uncovered) {
        const QRect local = rect.translated(-origin);
        for (int y = local.top(); y <= local.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(row + local.left(), row + local.left() + local.width(), black);
        }
    }
}
