// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/ScreenShot.h"

#include <QImage>
#include <QString>

#include <variant>
#include <vector>

// Reads the picture a screenshot portal answered with, from its file URI. The file may sit in a
// folder every user can write to (xdg-desktop-portal-wlr always answers /tmp/out.png), so it is
// read as a stranger's: only a regular file, through no link but the user's own, of a bounded size,
// decoded with the bounds of the app's own loader. Once decoded, the file is removed where that
// is safe (a file of the user's own, in a folder nobody else may change): the portal leaves it
// behind for every request. Returns the opaque picture (Format_RGB32), or a one-line French
// message.
std::variant<QImage, QString> readPortalPicture(const QString& uri);

// Places a picture of the whole output layout on the screens: `screens` in the toolkit's logical
// coordinates, each with its own ratio. The picture is taken to cover their bounding rectangle
// at one scale (the compositor draws the layout at its largest ratio); each screen gets the
// part of the picture it shows, and that scale as its ratio, since it is what the picture holds
// per logical pixel there. When the picture fits no such scale, or no screen is known, it
// is one screen of its own at `fallbackRatio`.
ScreenShot layoutShot(QImage picture, const std::vector<ScreenArea>& screens, double fallbackRatio);

// The toolkit's screens, in logical coordinates, for layoutShot. Needs a QGuiApplication.
std::vector<ScreenArea> qtLogicalScreens();
