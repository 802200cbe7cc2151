// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/TintedIconEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

// Recolours a source icon each time it is drawn. paint() and pixmap() both go through
// scaledPixmap(), which takes the source's shape and fills it with the colour from colorFor().
// Questions about sizes and emptiness are passed to the source, since tinting changes neither.
// Nothing is cached here, so without a fixed colour the application palette is read anew for each
// pixmap.
TintedIconEngine::TintedIconEngine(QIcon shape, std::optional<QColor> color)
    : source(std::move(shape))
    , fixedColor(std::move(color)) {}

QColor TintedIconEngine::colorFor(QIcon::Mode mode) const {
    // A fixed colour applies to every mode, so an icon that has one does not change colour when
    // disabled.
    if (fixedColor)
        return *fixedColor;
    const QPalette palette = QGuiApplication::palette();
    // Only the disabled mode has its own colour; normal, active and selected share the active
    // group's.
    return palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                         QPalette::ButtonText);
}

void TintedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                             QIcon::State state) {
    // The device's pixel ratio keeps the icon sharp on dense screens: a 24-point icon at ratio 2
    // is fetched with up to 48 pixels a side.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
}

QPixmap TintedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap TintedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                       qreal scale) {
    // The shape comes from the normal mode: the source's own disabled look would be a grey that
    // ignores the palette.
    QPixmap shape = source.pixmap(size, scale, QIcon::Normal, state);
    // A null pixmap cannot be painted on, so it is returned before a painter is opened.
    if (shape.isNull())
        return shape;
    QPainter painter(&shape);
    // SourceIn keeps the alpha of the pixels already there and replaces their colour, so smooth
    // edges stay smooth and transparent areas stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in logical units, so the rectangle uses the size divided by the pixel
    // ratio: 48 pixels at ratio 2 are filled by 24. The colour follows the requested mode,
    // although the shape came from the normal one.
    painter.fillRect(QRect(QPoint(0, 0), shape.deviceIndependentSize().toSize()), colorFor(mode));
    return shape;
}

QSize TintedIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return source.actualSize(size, mode, state);
}

QList<QSize> TintedIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return source.availableSizes(mode, state);
}

QString TintedIconEngine::key() const {
    return QStringLiteral("TintedIconEngine");
}

QIconEngine* TintedIconEngine::clone() const {
    // The caller owns the copy, which keeps the fixed colour or its absence.
    return new TintedIconEngine(source, fixedColor);
}

bool TintedIconEngine::isNull() {
    return source.isNull();
}
