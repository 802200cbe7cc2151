// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QFont>

class QPushButton;

// The editor's text sizes, given in logical pixels so that they keep their size against each
// other and against the desktop's body text at any screen resolution (a Qt point size grows
// with the screen's dots per inch: 13 points are 17 pixels at 96 dpi).
namespace ControlLook {

// Large controls: the tool selector and the export buttons.
constexpr int largePixels = 13;
// Secondary text: the information line.
constexpr int smallPixels = 11;
// The export buttons' height.
constexpr int prominentHeight = 30;

QFont largeFont(const QFont& base, QFont::Weight weight = QFont::Normal);
QFont smallFont(const QFont& base);

// An export button: large, medium weight.
void makeProminent(QPushButton* button);

} // namespace ControlLook
