// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// One system-wide key combination: Ctrl+Shift (and Alt where asked) with the key that carries
// a digit in the top row, wherever the keyboard layout puts the digit itself. The app owns the
// table of them and hands it in; the platform only grabs what it is given.
struct HotKeyCombination {
    std::uint32_t id = 0; // what a press is reported with
    int digit = 0;
    bool alt = false;
    QString name;        // a stable name for desktops that bind by name
    QString trigger;     // as the desktop's shortcut settings spell it, e.g. "CTRL+SHIFT+2"
    QString description; // what the desktop's shortcut settings show
    QStringList arguments; // for desktops that run a command at a press: the app's arguments
};

// Grabs the combinations for the whole desktop and reports each press by its id. A combination
// that cannot be had (another program holds it, the desktop offers no such service) is left out
// without a word; the others still work. Presses are reported on the main thread.
class HotKeys {
public:
    using Handler = std::function<void(std::uint32_t id)>;

    virtual ~HotKeys() = default;

    // Called once, with the combinations in registration order; they stay registered as long as
    // this object lives.
    virtual void registerHotKeys(std::vector<HotKeyCombination> combinations, Handler onPress) = 0;
};
