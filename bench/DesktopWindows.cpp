// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "DesktopWindows.h"

#include <cstdlib>
#include <cstring>

namespace bench {

// Chooses the DesktopWindows for the session from the short name that desktopName() reads out of
// the environment. The factories have no header of their own, so these declarations must match the
// definitions in the per-desktop files.
std::unique_ptr<DesktopWindows> swayWindows();
std::unique_ptr<DesktopWindows> gnomeWindows();
#if defined(PM_BENCH_KWIN)
std::unique_ptr<DesktopWindows> kwinWindows();
#endif
std::unique_ptr<DesktopWindows> x11Windows();

std::string desktopName() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // GNOME with WAYLAND_DISPLAY unset or empty gives x11: the desktop's name counts only in a
    // Wayland session.
    if (!desktop || !wayland || !*wayland)
        return "x11";
    if (std::strcmp(desktop, "GNOME") == 0)
        return "gnome";
    if (std::strcmp(desktop, "KDE") == 0)
        return "kde";
    if (std::strcmp(desktop, "sway") == 0)
        return "sway";
    return "x11";
}

std::unique_ptr<DesktopWindows> desktopWindows() {
    const std::string name = desktopName();
    if (name == "gnome")
        return gnomeWindows();
    if (name == "sway")
        return swayWindows();
#if defined(PM_BENCH_KWIN)
    if (name == "kde")
        return kwinWindows();
#else
    // A build without KWin support has nothing to return here, so callers must test the pointer
    // before ok().
    if (name == "kde")
        return nullptr;
#endif
    return x11Windows();
}

} // namespace bench
