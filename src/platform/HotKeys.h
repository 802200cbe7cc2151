#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One system-wide key combination: Ctrl+Shift (and Alt where asked) with the key that carries
// a digit in the top row, wherever the keyboard layout puts the digit itself.
struct HotKeyCombination {
    std::uint32_t id = 0;
    int digit = 0;
    bool alt = false;
    QString name;    // a stable name for desktops that bind by name
    QString trigger; // as the desktop's shortcut settings spell it, e.g. "CTRL+SHIFT+2"
    QString description;
};

// The three combinations, in registration order: area (1), full screen (2), window (3).
const std::vector<HotKeyCombination>& hotKeyCombinations();

// Grabs the combinations for the whole desktop and reports each press by its id. A combination
// that cannot be had (another program holds it, the desktop offers no such service) is left out
// without a word; the others still work. Presses are reported on the main thread.
class HotKeys {
public:
    using Handler = std::function<void(std::uint32_t id)>;

    virtual ~HotKeys() = default;

    // Called once; the combinations stay registered as long as this object lives.
    virtual void registerHotKeys(Handler onPress) = 0;

    // X11's key grabs, the GlobalShortcuts portal on Wayland, or nothing (null when neither is
    // there, or when the null platform is forced). Needs the QGuiApplication.
    static std::unique_ptr<HotKeys> system();
};
