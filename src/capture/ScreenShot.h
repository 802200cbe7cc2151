// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstddef>
#include <vector>

// One screen of the desktop. Geometry is in device pixels on the whole desktop (the X root
// window's coordinates), top-left origin.
struct ScreenArea {
    QString name;
    QRect geometry;
    double devicePixelRatio = 1.0; // device pixels per logical pixel on this screen
    bool primary = false;
    // How many of the picture's pixels, along each side, stand for one of the screen's own: more
    // than 1 where a compositor's layout was drawn at another screen's larger scale.
    double enlargement = 1.0;
};

// Pixels cut from a shot, with how many make one logical pixel.
struct CapturedPixels {
    QImage image;
    double devicePixelRatio = 1.0;
};

// A frozen picture of some screens: one image covering the bounding rectangle of their
// geometries, each screen's pixels where that screen sits and black where no screen does (two
// monitors of different heights leave such a gap).
struct ScreenShot {
    QImage image;  // Format_RGB32, opaque
    QPoint origin; // desktop position of the image's top-left pixel
    std::vector<ScreenArea> screens;

    QRect bounds() const { return {origin, image.size()}; }

    // The pixels of a desktop rectangle, cut to the picture, without copying them: a read-only
    // image over this shot's own pixels, valid while they live. A null image when nothing is
    // left.
    QImage view(const QRect& desktopRect) const;

    // The largest ratio among the screens that `desktopRect` touches (all screens without an
    // argument); 1 when it touches none.
    double devicePixelRatio(const QRect& desktopRect = {}) const;

    // The pixels of a desktop rectangle as the screens it touches have them: where every one of
    // them is enlarged in the picture, shrunk back by the least enlargement, the rectangle first
    // widened to whole enlarged pixels, so that a screen drawn at a larger scale than its own gives
    // back its very pixels. A copy only then; otherwise view().
    CapturedPixels pixels(const QRect& desktopRect) const;
};

// The bounding rectangle of the screens' geometries.
QRect boundingRect(const std::vector<ScreenArea>& screens);

// The screen flagged primary, else the first: the choice Qt makes on X11 too.
std::size_t primaryScreenIndex(const std::vector<ScreenArea>& screens);

// Paints black every pixel of `image` (placed at `origin` on the desktop) that lies on none of
// `screens`.
void blackenUncovered(QImage& image, QPoint origin, const std::vector<ScreenArea>& screens);
