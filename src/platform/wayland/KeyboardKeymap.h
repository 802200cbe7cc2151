// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>

#include <memory>
#include <optional>

struct xkb_keymap;

// A keyboard layout as xkbcommon compiles it, asked what a key of the top row types with Shift
// held: "exclam" for the 1 key of a US layout, "1" for the same key of a French one. Desktops
// that bind shortcuts by symbol record Ctrl+Shift+1 under that symbol.
class KeyboardKeymap {
public:
    // The keymap of the compositor's first keyboard, read over a Wayland connection of its own;
    // where the session gives none (no compositor, no keyboard on the seat), xkbcommon's default
    // layout, which the XKB_DEFAULT_* variables set. Nothing when even that fails to compile.
    static std::optional<KeyboardKeymap> ofSession();
    // A layout by its names, such as "us", or "fr" with the variant "" or "oss".
    static std::optional<KeyboardKeymap> ofLayout(const char* layout, const char* variant = "");

    // The keysym name of the symbol that the key carrying `digit` in the top row types with Shift,
    // in the keymap's first layout; empty for a number outside 0–9 or a key the layout leaves
    // empty.
    QString shiftedDigitName(int digit) const;

private:
    explicit KeyboardKeymap(std::shared_ptr<xkb_keymap> compiled);

    std::shared_ptr<xkb_keymap> keymap;
};
