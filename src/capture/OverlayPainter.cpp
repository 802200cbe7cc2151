// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/OverlayPainter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor dimColor(0, 0, 0, 110);
const QColor windowOutlineColor(53, 132, 228);
const QColor labelBackground(0, 0, 0, 190);

QString sizeText(const QRect& rect) {
    return QStringLiteral("%1 × %2").arg(rect.width()).arg(rect.height());
}

// A band `width` pixels wide on each side of the rectangle's edges.
QRegion band(const QRect& rect, int width) {
    const QMargins margins(width, width, width, width);
    return QRegion(rect.marginsAdded(margins)) - QRegion(rect.marginsRemoved(margins));
}

} // namespace

OverlayPainter::OverlayPainter(QImage frozen_, QPoint screenOrigin, double devicePixelRatio)
    : frozen(std::move(frozen_))
    , origin(screenOrigin)
    , scale(devicePixelRatio) {}

const QFont& OverlayPainter::labelFont() const {
    if (!font) {
        font = QGuiApplication::font();
        font->setPixelSize(int(std::lround(12 * scale)));
    }
    return *font;
}

std::optional<QRect> OverlayPainter::localHighlight(const OverlayView& view) const {
    if (!view.highlight)
        return std::nullopt;
    const QRect local = view.highlight->translated(-origin) & screenRect();
    return local.isEmpty() ? std::nullopt : std::optional(local);
}

int OverlayPainter::outlineWidth(const OverlayView& view) const {
    return view.mode == SelectionMode::window ? int(std::lround(3 * scale)) : 1;
}

// Below the bottom-right corner of the highlight's part on this screen, or inside it where the
// screen ends first; always on the screen.
QRect OverlayPainter::labelRect(const QRect& highlight, const QString& text) const {
    const QFontMetrics metrics(labelFont());
    const int padding = int(std::lround(5 * scale));
    const QSize size = metrics.size(0, text) + QSize(2 * padding, padding);
    const int gap = int(std::lround(6 * scale));
    QRect label(QPoint(highlight.right() + 1 - size.width(), highlight.bottom() + 1 + gap), size);
    if (label.bottom() > screenRect().bottom())
        label.moveBottom(highlight.bottom() - gap);
    label.moveLeft(std::clamp(label.left(), 0, std::max(0, screenRect().width() - size.width())));
    label.moveTop(std::clamp(label.top(), 0, std::max(0, screenRect().height() - size.height())));
    return label;
}

QRegion OverlayPainter::dimmed(const OverlayView& view) const {
    const std::optional<QRect> highlight = localHighlight(view);
    if (!highlight)
        return {};
    return QRegion(screenRect()) - QRegion(*highlight);
}

QRegion OverlayPainter::decorations(const OverlayView& view) const {
    QRegion region;
    if (const std::optional<QRect> highlight = localHighlight(view)) {
        region += band(*highlight, outlineWidth(view));
        region += labelRect(*highlight, sizeText(*view.highlight));
    }
    if (view.crosshair && view.mode == SelectionMode::area) {
        const QPoint at = *view.crosshair - origin;
        region += QRect(0, at.y(), screenRect().width(), 1);
        region += QRect(at.x(), 0, 1, screenRect().height());
    }
    return region & screenRect();
}

QRegion OverlayPainter::damage(const OverlayView& before, const OverlayView& after) const {
    if (before == after)
        return {};
    QRegion region = decorations(before) + decorations(after);
    region += dimmed(before).xored(dimmed(after));
    return region & screenRect();
}

void OverlayPainter::paint(QPainter& painter, const OverlayView& view, const QRegion& dirty) const {
    const QRegion area = dirty & screenRect();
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
        const QRect label = labelRect(*highlight, text);
        painter.setPen(Qt::NoPen);
        painter.setBrush(labelBackground);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(label, 4 * scale, 4 * scale);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::white);
        painter.setFont(labelFont());
        painter.drawText(label, Qt::AlignCenter, text);
    }
    if (view.crosshair && view.mode == SelectionMode::area) {
        // Inverting the pixels keeps the guides visible on light and dark screens alike.
        const QPoint at = *view.crosshair - origin;
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(QRect(0, at.y(), screenRect().width(), 1), Qt::white);
        painter.fillRect(QRect(at.x(), 0, 1, screenRect().height()), Qt::white);
    }
    painter.restore();
}
