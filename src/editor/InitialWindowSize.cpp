// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/InitialWindowSize.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

// Works out the size of a new editor's content from the image and the screen. The screen limit is
// applied last and so wins over the minimum: 1600 pixels at 2 per point give 840 wide, but an area
// 800 wide caps that at 720. pixelsPerPoint must not be zero, as it divides.
QSize initialContentSize(QSize imagePixels, double pixelsPerPoint, QSizeF availableArea) {
    const double width = std::min(0.9 * availableArea.width(),
                                  std::max(760.0, imagePixels.width() / pixelsPerPoint + 40));
    const double height =
        std::min(0.9 * availableArea.height(),
                 std::max(460.0, imagePixels.height() / pixelsPerPoint + 40 + 108));
    return {static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
}

QSizeF availableScreenArea() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().size();
    return {1440, 900};
}
