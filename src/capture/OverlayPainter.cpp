// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/OverlayPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor windowOutlineColor(53, 132, 228);
const QColor ringDark(20, 20, 20);
const QColor offScreen(40, 40, 40);
const QColor dimColor(0, 0, 0, 110);
constexpr int magnifierCells = 15; // odd: one pixel in the middle

QString sizeText(const QRect& rect) {
    return QStringLiteral("%1 × %2").arg(rect.width()).arg(rect.height());
}

// A band `width` pixels wide on each side of the rectangle's edges.
QRegion band(const QRect& rect, int width) {
    const QMargins margins(width, width, width, width);
    return QRegion(rect.marginsAdded(margins)) - QRegion(rect.marginsRemoved(margins));
}

// Short enough to read at a glance, French as every text the user sees.
QString hintText(SelectionMode mode) {
    return mode == SelectionMode::area
               ? QStringLiteral(
                     "Glissez pour choisir une zone · Espace : fenêtre · Échap : annuler")
               : QStringLiteral("Cliquez sur une fenêtre · Espace : zone · Échap : annuler");
}

// `rect` moved by as little as possible to lie inside `bounds` (at its top-left corner when it
// is larger).
QRect keptInside(QRect rect, const QRect& bounds) {
    rect.moveLeft(std::clamp(rect.left(), bounds.left(),
                             std::max(bounds.left(), bounds.right() + 1 - rect.width())));
    rect.moveTop(std::clamp(rect.top(), bounds.top(),
                            std::max(bounds.top(), bounds.bottom() + 1 - rect.height())));
    return rect;
}

} // namespace

OverlayPainter::OverlayPainter(QImage frozen_, QPoint screenOrigin, double devicePixelRatio)
    : frozen(std::move(frozen_))
    , origin(screenOrigin)
    , scale(devicePixelRatio) {
    hints = std::async(std::launch::async, [ratio = scale] {
                const OverlayLabel maker(ratio);
                return Hints{maker.image(hintText(SelectionMode::area)),
                             maker.image(hintText(SelectionMode::window))};
            }).share();
}

int OverlayPainter::scaled(double logicalPixels) const {
    return std::max(1, int(std::lround(logicalPixels * scale)));
}

const OverlayLabel& OverlayPainter::label() const {
    if (!labelMaker)
        labelMaker.emplace(scale);
    return *labelMaker;
}

const QImage& OverlayPainter::hint(SelectionMode mode) const {
    return mode == SelectionMode::area ? hints.get().area : hints.get().window;
}

std::optional<QRect> OverlayPainter::localHighlight(const OverlayView& view) const {
    if (!view.highlight)
        return std::nullopt;
    const QRect local = view.highlight->translated(-origin) & screenRect();
    return local.isEmpty() ? std::nullopt : std::optional(local);
}

std::optional<QPoint> OverlayPainter::localPointer(const OverlayView& view) const {
    if (!view.crosshair || !screenRect().contains(*view.crosshair - origin))
        return std::nullopt;
    return *view.crosshair - origin;
}

int OverlayPainter::outlineWidth(const OverlayView& view) const {
    return view.mode == SelectionMode::window ? scaled(3) : 1;
}

// Below the bottom-right corner of the highlight's part on this screen, or inside it where the
// screen ends first; always on the screen.
QRect OverlayPainter::sizeLabelRect(const QRect& highlight, const QString& text) const {
    const QSize size = label().size(text);
    const int gap = scaled(6);
    QRect rect(QPoint(highlight.right() + 1 - size.width(), highlight.bottom() + 1 + gap), size);
    if (rect.bottom() > screenRect().bottom())
        rect.moveBottom(highlight.bottom() - gap);
    return keptInside(rect, screenRect());
}

// The pointer's position until a drag starts; then the size label says more.
std::optional<QString> OverlayPainter::positionText(const OverlayView& view) const {
    if (view.mode != SelectionMode::area || localHighlight(view) || !view.crosshair)
        return std::nullopt;
    return QStringLiteral("%1, %2").arg(view.crosshair->x()).arg(view.crosshair->y());
}

// Its cells, 8 pixels a side per unit of device pixel ratio, inside a light ring inside a dark
// one.
QSize OverlayPainter::magnifierSize() const {
    const int side = magnifierCells * scaled(8) + 2 * (scaled(2) + scaled(1));
    return {side, side};
}

// Beside the pointer, never over it: below and to the right, or on the side away from the
// selection being dragged, flipped where the screen ends. The position label hangs below.
std::optional<QRect> OverlayPainter::magnifierRect(const OverlayView& view) const {
    const std::optional<QPoint> pointer = localPointer(view);
    if (view.mode != SelectionMode::area || !pointer)
        return std::nullopt;
    QSize size = magnifierSize();
    if (const std::optional<QString> text = positionText(view)) {
        const QSize caption = label().size(*text);
        size = QSize(std::max(size.width(), caption.width()),
                     size.height() + scaled(4) + caption.height());
    }
    const int gap = scaled(20);
    const auto place = [gap](int at, int length, bool before, int end) {
        const int after = at + gap;
        const int ahead = at - gap - length;
        const bool afterFits = after + length <= end;
        const bool aheadFits = ahead >= 0;
        if (before)
            return aheadFits || !afterFits ? ahead : after;
        return afterFits || !aheadFits ? after : ahead;
    };
    // The pointer is the corner being dragged: the selection lies on the other side.
    const bool left = view.highlight && view.crosshair->x() <= view.highlight->left();
    const bool above = view.highlight && view.crosshair->y() <= view.highlight->top();
    const QRect rect(place(pointer->x(), size.width(), left, screenRect().width()),
                     place(pointer->y(), size.height(), above, screenRect().height()), size.width(),
                     size.height());
    return keptInside(rect, screenRect());
}

// At the top of the pointer's screen, or at its bottom when the pointer, its magnifier or the
// selection is near the top. In area mode it never covers the selection: it gives way when
// the selection reaches both places; a window may be under it, the pointer never.
std::optional<QRect> OverlayPainter::hintRect(const OverlayView& view) const {
    const std::optional<QPoint> pointer = localPointer(view);
    if (view.crosshair && !pointer)
        return std::nullopt;
    const QImage& plate = hint(view.mode);
    const int margin = scaled(16);
    const QRect top(QPoint((screenRect().width() - plate.width()) / 2, margin), plate.size());
    const QRect bottom = top.translated(0, screenRect().height() - 2 * margin - plate.height());
    QRegion nearPointer;
    if (pointer) {
        const int reach = scaled(24);
        nearPointer += QRect(*pointer - QPoint(reach, reach), QSize(2 * reach + 1, 2 * reach + 1));
        if (const std::optional<QRect> magnifier = magnifierRect(view))
            nearPointer += *magnifier;
    }
    const QRegion selection = localHighlight(view) ? QRegion(*localHighlight(view)) : QRegion();
    std::vector<QRegion> avoided{nearPointer + selection};
    if (view.mode == SelectionMode::window)
        avoided.push_back(nearPointer);
    for (const QRegion& avoid : avoided) {
        for (const QRect& spot : {top, bottom}) {
            if (!avoid.intersects(spot))
                return keptInside(spot, screenRect());
        }
    }
    return std::nullopt;
}

QRegion OverlayPainter::dimmed(const OverlayView& view) const {
    const std::optional<QRect> highlight = localHighlight(view);
    return highlight ? QRegion(screenRect()) - QRegion(*highlight) : QRegion(screenRect());
}

QRegion OverlayPainter::decorations(const OverlayView& view) const {
    QRegion region;
    if (const std::optional<QRect> highlight = localHighlight(view)) {
        region += band(*highlight, outlineWidth(view));
        region += sizeLabelRect(*highlight, sizeText(*view.highlight));
    }
    if (view.crosshair && view.mode == SelectionMode::area) {
        const QPoint at = *view.crosshair - origin;
        region += QRect(0, at.y(), screenRect().width(), 1);
        region += QRect(at.x(), 0, 1, screenRect().height());
    }
    if (const std::optional<QRect> magnifier = magnifierRect(view))
        region += *magnifier;
    if (const std::optional<QRect> hintAt = hintRect(view))
        region += *hintAt;
    return region & screenRect();
}

QRegion OverlayPainter::damage(const OverlayView& before, const OverlayView& after) const {
    if (before == after)
        return {};
    QRegion region = decorations(before) + decorations(after);
    region += dimmed(before).xored(dimmed(after));
    return region & screenRect();
}

void OverlayPainter::paintMagnifier(QPainter& painter, const OverlayView& view) const {
    const std::optional<QRect> box = magnifierRect(view);
    if (!box)
        return;
    const QSize size = magnifierSize();
    const QRect frame(QPoint(box->left() + (box->width() - size.width()) / 2, box->top()), size);
    const int dark = scaled(1);
    const int light = scaled(2);
    const int cell = scaled(8);
    painter.fillRect(frame, ringDark);
    painter.fillRect(frame.marginsRemoved(QMargins(dark, dark, dark, dark)), Qt::white);
    const QPoint firstCell = frame.topLeft() + QPoint(dark + light, dark + light);
    const QPoint pointer = *view.crosshair - origin;
    constexpr int half = magnifierCells / 2;
    for (int row = 0; row < magnifierCells; ++row) {
        for (int column = 0; column < magnifierCells; ++column) {
            const QPoint pixel = pointer + QPoint(column - half, row - half);
            const QColor color =
                screenRect().contains(pixel) ? QColor(frozen.pixel(pixel)) : offScreen;
            painter.fillRect(
                QRect(firstCell + QPoint(column * cell, row * cell), QSize(cell, cell)), color);
        }
    }
    // The pixel under the pointer, framed light then dark around it and left whole.
    const QRect middle(firstCell + QPoint(half * cell, half * cell), QSize(cell, cell));
    const QRect lightRing = middle.marginsAdded(QMargins(light, light, light, light));
    const QRect darkRing = lightRing.marginsAdded(QMargins(dark, dark, dark, dark));
    for (const QRect& rect : QRegion(darkRing) - QRegion(lightRing))
        painter.fillRect(rect, ringDark);
    for (const QRect& rect : QRegion(lightRing) - QRegion(middle))
        painter.fillRect(rect, Qt::white);
    if (const std::optional<QString> text = positionText(view)) {
        const QSize caption = label().size(*text);
        const QRect at(QPoint(box->left() + (box->width() - caption.width()) / 2,
                              frame.bottom() + 1 + scaled(4)),
                       caption);
        label().paint(painter, at, *text);
    }
}

void OverlayPainter::paint(QPainter& painter, const OverlayView& view, const QRegion& dirty) const {
    const QRegion area = dirty & screenRect();
    // Copying then darkening costs little more than the copy alone, which the first frame of a
    // 4K screen makes anyway (Qt blends in parallel): a dimmed copy made beforehand costs more,
    // its 33 MB being fresh memory to fault in while the window comes up.
    for (const QRect& rect : area)
        painter.drawImage(rect.topLeft(), frozen, rect);
    const QRegion dimmedHere = area & dimmed(view);
    for (const QRect& rect : dimmedHere)
        painter.fillRect(rect, dimColor);

    painter.save();
    painter.setClipRegion(area);
    if (const std::optional<QRect> highlight = localHighlight(view)) {
        const int width = outlineWidth(view);
        if (view.mode == SelectionMode::window) {
            const QRegion inside = QRegion(*highlight) -
                                   highlight->marginsRemoved(QMargins(width, width, width, width));
            for (const QRect& rect : inside)
                painter.fillRect(rect, windowOutlineColor);
        } else {
            for (const QRect& rect : band(*highlight, width) - QRegion(*highlight))
                painter.fillRect(rect, Qt::white);
        }
        // The size of all that will be captured, also where the highlight spans two screens.
        const QString text = sizeText(*view.highlight);
        label().paint(painter, sizeLabelRect(*highlight, text), text);
    }
    if (view.crosshair && view.mode == SelectionMode::area) {
        // Inverting the pixels keeps the guides visible on light and dark screens alike.
        const QPoint at = *view.crosshair - origin;
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(QRect(0, at.y(), screenRect().width(), 1), Qt::white);
        painter.fillRect(QRect(at.x(), 0, 1, screenRect().height()), Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    paintMagnifier(painter, view);
    if (const std::optional<QRect> hintAt = hintRect(view))
        painter.drawImage(hintAt->topLeft(), hint(view.mode));
    painter.restore();
}
