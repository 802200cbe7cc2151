// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QSize>
#include <QSizeF>

#include <optional>

// The content size a new editor opens with: the image in points plus room for the bars, at least
// 760 × 460, at most 90 % of the available screen area in each direction.
QSize initialContentSize(QSize imagePixels, double pixelsPerPoint, QSizeF availableArea);

// The primary screen's available geometry (the screen minus panels), or 1440 × 900 without one.
QSizeF availableScreenArea();
