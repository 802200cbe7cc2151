// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QList>

// The fewest image pixels per point a capture opens with: the largest device pixel ratio of the
// screens, taken in their order (a later screen replaces the maximum only when strictly greater),
// or 2 when there is no screen, so that a capture never looks blurred on the densest screen.
double screenScaleFloor(const QList<double>& devicePixelRatios);

// The same over the screens attached now.
double screenScaleFloor();
