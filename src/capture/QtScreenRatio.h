// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/ScreenShot.h"

class QScreen;

// The Qt screen that shows `area`: the one of the same name, else the one at the same place;
// nothing when Qt knows no such screen. Needs a QGuiApplication.
QScreen* qtScreenFor(const ScreenArea& area);

// The device pixel ratio Qt uses on `area`, the primary screen's when Qt does not know the
// area, 1 without any screen. This is what the app reads back from the file's resolution, so
// the capture opens at the size the user saw it.
double qtDevicePixelRatio(const ScreenArea& area);

// Gives every screen Qt's ratio.
void applyQtRatios(std::vector<ScreenArea>& screens);
