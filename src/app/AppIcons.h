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

} // namespace AppIcons
