// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/ScreenScale.h"

#include <QGuiApplication>
#include <QScreen>

// Reduces the screens' pixel ratios to their maximum; the 2.0 stands in for an empty list only and
// is no minimum, so ratios 1.0 and 1.25 give 1.25.
double screenScaleFloor(const QList<double>& devicePixelRatios) {
    if (devicePixelRatios.isEmpty())
        return 2.0;
    double floor = devicePixelRatios.front();
    for (double ratio : devicePixelRatios) {
        if (ratio > floor)
            floor = ratio;
    }
    return floor;
}

// Queries the screens afresh at each call, so nothing is cached.
double screenScaleFloor() {
    QList<double> ratios;
    for (const QScreen* screen : QGuiApplication::screens())
        ratios.append(screen->devicePixelRatio());
    return screenScaleFloor(ratios);
}
