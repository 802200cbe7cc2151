// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/ScreenShot.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

// One output of a Wayland compositor as copied from it: where it lies in the compositor's
// layout (logical coordinates, as xdg-output gives them) and its own pixels, upright.
struct OutputPicture {
    QString name;
    QRect logical;
    QImage pixels; // Format_RGB32
};

// A compositor hands an output's pixels as its buffer holds them: turned by the output's
// transform (wl_output.transform: 0 to 3 a quarter turn anticlockwise each, 4 to 7 the same
// followed by a mirror about the vertical axis) and perhaps upside down. This gives them as the
// user sees them.
QImage uprightOutput(const QImage& buffer, int transform, bool yInverted);

// The outputs as one picture, as the compositor's own screenshots draw them: the whole layout
// at the largest scale among the outputs (an output's scale being its pixels per logical
// pixel), so that the sharpest output keeps every one of its pixels and no part of the picture is
// coarser than the screen it shows. An output of a smaller scale is enlarged, by repeating its
// pixels when the factor is whole, smoothly otherwise, and says so by its enlargement, so that a
// capture of it alone gives its own pixels back (ScreenShot::pixels). Every screen of the shot
// gets that scale as its ratio: it is what the picture holds per logical pixel there; the overlay
// shows it so. The picture's pixels of the sharpest output are its own, where grim smooths
// the others instead of repeating their pixels. The shot's origin is the
// layout's top-left corner, where no output lies is black; nothing when no output has pixels.
std::optional<ScreenShot> stitchOutputs(const std::vector<OutputPicture>& outputs);
