// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// The windows a desktop shows, as its compositor (or X server) lists them, and the few things
// DesktopBench does to them: press Escape in one, close one. Each desktop is asked in its own
// terms (sway's IPC, GNOME Shell's Eval, KWin's window management protocol, the X server's
// tree); a window counts as shown once it is in that list, mapped, with a size.

#include "ChildProcess.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace bench {

struct ShownWindow {
    std::string id; // the desktop's own name for it, stable while it is shown
    pid_t pid = 0;  // 0 where the desktop does not tell
    std::string title;
    int width = 0;
    int height = 0;
};

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;

    // Whether the desktop answered when this was made.
    virtual bool ok() const = 0;
    // The windows shown now; nothing when the desktop did not answer.
    virtual std::optional<std::vector<ShownWindow>> list() = 0;
    // Gives `window` the keyboard focus and presses Escape there.
    virtual void pressEscape(const ShownWindow& window) = 0;
    // Asks `window` to close, as its close button would.
    virtual void close(const ShownWindow& window) = 0;
    // How often list() is asked while waiting: what a look costs the desktop.
    virtual std::chrono::milliseconds interval() const { return std::chrono::milliseconds(5); }

    // Waits up to `timeout` for a shown window that `wanted` accepts.
    template <class Wanted>
    std::optional<ShownWindow> waitFor(Wanted wanted, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        do {
            if (const auto windows = list())
                for (const ShownWindow& window : *windows)
                    if (wanted(window))
                        return window;
            std::this_thread::sleep_for(interval());
        } while (Clock::now() < deadline);
        return std::nullopt;
    }

    // Waits up to `timeout` until no shown window is accepted by `wanted`.
    template <class Wanted> bool waitNone(Wanted wanted, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        do {
            if (const auto windows = list()) {
                bool any = false;
                for (const ShownWindow& window : *windows)
                    any = any || wanted(window);
                if (!any)
                    return true;
            }
            std::this_thread::sleep_for(interval());
        } while (Clock::now() < deadline);
        return false;
    }
};

// The windows of the desktop this runs in, told by XDG_CURRENT_DESKTOP: GNOME, KDE, sway, and
// anything else on the X server of $DISPLAY.
std::unique_ptr<DesktopWindows> desktopWindows();

// The short name the benchmarks carry for that desktop: gnome, kde, sway, x11.
std::string desktopName();

} // namespace bench
