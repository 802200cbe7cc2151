// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/ScreenShot.h"

#include <QRegion>

#include <algorithm>
#include <cmath>

// Cuts desktop rectangles out of a stitched picture and tells how many of its pixels make a
// logical one. Rectangles come in desktop coordinates, are clipped to bounds(), then shifted by
// origin to index the image. pixels() builds on the other two methods, undoing a compositor's
// enlargement where every touched screen has one. The free functions take bare screen lists, so
// they also serve while a shot is still being built.
QImage ScreenShot::view(const QRect& desktopRect) const {
    const QRect kept = desktopRect & bounds();
    if (kept.isEmpty())
        return {};
    if (kept == bounds())
        return image;
    const QPoint at = kept.topLeft() - origin;
    const uchar* first = image.constScanLine(at.y()) + qsizetype(at.x()) * (image.depth() / 8);
    // The full image's stride makes each row step over the pixels outside the cut; this
    // constructor borrows the memory, it does not copy.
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

CapturedPixels ScreenShot::pixels(const QRect& desktopRect) const {
    const QRect kept = desktopRect & bounds();
    double enlargement = 0;
    const ScreenArea* first = nullptr;
    for (const ScreenArea& screen : screens) {
        if (!screen.geometry.intersects(kept))
            continue;
        first = first ? first : &screen;
        // 0 means no screen met yet, so the first one sets the value and later ones can only lower
        // it.
        enlargement =
            enlargement > 0 ? std::min(enlargement, screen.enlargement) : screen.enlargement;
    }
    const double ratio = devicePixelRatio(kept);
    if (!first || enlargement <= 1.0)
        return {view(kept), ratio};
    // Whole enlarged pixels, counted from the corner of the first screen touched.
    const QPoint corner = first->geometry.topLeft();
    // Offsets snap outwards to block edges: at 1.5, offset 4 goes down to 3 (block 2 starts there)
    // and up to 5 (block 3 starts at 4.5).
    const auto down = [enlargement](int offset) {
        return int(std::floor(std::floor(offset / enlargement) * enlargement));
    };
    const auto up = [enlargement](int offset) {
        return int(std::ceil(std::ceil(offset / enlargement) * enlargement));
    };
    const QPoint from =
        corner + QPoint(down(kept.left() - corner.x()), down(kept.top() - corner.y()));
    const QPoint to =
        corner + QPoint(up(kept.right() + 1 - corner.x()), up(kept.bottom() + 1 - corner.y()));
    // QRect's two-point form includes its last pixel, hence the step back from the exclusive
    // corner.
    const QRect widened = QRect(from, to - QPoint(1, 1)) & bounds();
    const QSize own(std::max(1, int(std::lround(widened.width() / enlargement))),
                    std::max(1, int(std::lround(widened.height() / enlargement))));
    const bool whole = enlargement == std::floor(enlargement);
    // Nearest sampling keeps one pixel of each repeated block: the screen's own.
    return {view(widened).scaled(own, Qt::IgnoreAspectRatio,
                                 whole ? Qt::FastTransformation : Qt::SmoothTransformation),
            ratio / enlargement};
}

QRect boundingRect(const std::vector<ScreenArea>& screens) {
    QRect bounds;
    // A null rectangle adds nothing to the union, so no screens give a null result.
    for (const ScreenArea& screen : screens)
        bounds |= screen.geometry;
    return bounds;
}

std::size_t primaryScreenIndex(const std::vector<ScreenArea>& screens) {
    const auto primary = std::find_if(screens.begin(), screens.end(),
                                      [](const ScreenArea& screen) { return screen.primary; });
    // An empty list also gives 0, so check for one before indexing.
    return primary == screens.end() ? 0 : std::size_t(primary - screens.begin());
}

void blackenUncovered(QImage& image, QPoint origin, const std::vector<ScreenArea>& screens) {
    QRegion uncovered(QRect(origin, image.size()));
    for (const ScreenArea& screen : screens)
        uncovered -= screen.geometry;
    constexpr QRgb black = 0xff000000;
    for (const QRect& rect : uncovered) {
        const QRect local = rect.translated(-origin);
        for (int y = local.top(); y <= local.bottom(); ++y) {
            // The cast relies on 32-bit pixels.
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(row + local.left(), row + local.left() + local.width(), black);
        }
    }
}
