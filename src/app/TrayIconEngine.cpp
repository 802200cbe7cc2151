// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/TrayIconEngine.h"

// Forwards every drawing request to the wrapped icon, while the theme name travels beside it and
// never affects the pixels. Both are set at construction and have no setters, so a clone needs
// nothing else.
TrayIconEngine::TrayIconEngine(QIcon picture, QString themeName)
    : drawing(std::move(picture))
    , name(std::move(themeName)) {}

void TrayIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                           QIcon::State state) {
    drawing.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap TrayIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return drawing.pixmap(size, mode, state);
}

QPixmap TrayIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                     qreal scale) {
    // QIcon takes the scale second, the engine interface last.
    return drawing.pixmap(size, scale, mode, state);
}

QList<QSize> TrayIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return drawing.availableSizes(mode, state);
}

QString TrayIconEngine::key() const {
    return QStringLiteral("TrayIconEngine");
}

QIconEngine* TrayIconEngine::clone() const {
    // The caller owns the copy; QIcon shares its data implicitly, so this is cheap.
    return new TrayIconEngine(drawing, name);
}
