// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QIcon>

// The icons of the app itself, each the installed theme's when there is one and otherwise the
// copy compiled in, so that they show also when the app runs from its build folder.
namespace AppIcons {

// The app's icon: the window icon of every window of ours.
QIcon application();

// The status item's icon: a dark viewfinder with a light halo, which stands out on dark and
// light panels alike, for the trays that draw it as it is; named after the installed symbolic
// icon for the hosts that load and recolour it themselves.
QIcon tray();

// The status item's icon while a delayed capture counts down: the seconds left (1 to 9) in white
// on a dark badge with a light rim, legible from 16 px up on dark and light panels alike. Drawn
// pictures with no theme name, so that a StatusNotifierItem host is sent the pictures and cannot
// swap them for the theme's icon.
QIcon countdown(int secondsLeft);

} // namespace AppIcons
