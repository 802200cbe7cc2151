// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/QtScreenRatio.h"

#include <QGuiApplication>
#include <QScreen>

QScreen* qtScreenFor(const ScreenArea& area) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (!area.name.isEmpty() && screen->name() == area.name)
            return screen;
    }
    // Qt keeps a screen's top-left corner in device pixels and scales only its size.
    for (QScreen* screen : screens) {
        if (screen->geometry().topLeft() == area.geometry.topLeft())
            return screen;
    }
    return nullptr;
}

double qtDevicePixelRatio(const ScreenArea& area) {
    if (QScreen* screen = qtScreenFor(area))
        return screen->devicePixelRatio();
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary->devicePixelRatio();
    return 1.0;
}

void applyQtRatios(std::vector<ScreenArea>& screens) {
    for (ScreenArea& screen : screens)
        screen.devicePixelRatio = qtDevicePixelRatio(screen);
}
