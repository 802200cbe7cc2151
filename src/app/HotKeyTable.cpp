// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/HotKeyTable.h"

#include "app/CommandLine.h"

// Keeps the hot keys in one table and serves it both ways: hotKeyCombinations turns the rows into
// what the platform grabs, and hotKeyEntry finds a row again from its id. Each combination also
// carries the command-line words of its capture, from captureArguments.
HotKeyCombination HotKeyEntry::combination() const {
    return {std::uint32_t(key), digit, alt, name, trigger, description, captureArguments(capture)};
}

const std::vector<HotKeyEntry>& hotKeyTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<HotKeyEntry> table{
        {HotKey::area, CaptureKind::area, 2, false, QStringLiteral("area"),
         QStringLiteral("CTRL+SHIFT+2"), QStringLiteral("Capturer une zone")},
        {HotKey::fullScreen, CaptureKind::fullScreen, 1, false, QStringLiteral("full-screen"),
         QStringLiteral("CTRL+SHIFT+1"), QStringLiteral("Capturer l'écran entier")},
        {HotKey::window, CaptureKind::window, 3, true, QStringLiteral("window"),
         QStringLiteral("CTRL+SHIFT+ALT+3"), QStringLiteral("Capturer une fenêtre")},
    };
    return table;
}

std::vector<HotKeyCombination> hotKeyCombinations() {
    std::vector<HotKeyCombination> combinations;
    for (const HotKeyEntry& entry : hotKeyTable())
        combinations.push_back(entry.combination());
    return combinations;
}

// The id is not the digit: 2 gives the full-screen row, whose digit is 1, and 4 gives nothing.
std::optional<HotKeyEntry> hotKeyEntry(std::uint32_t id) {
    for (const HotKeyEntry& entry : hotKeyTable())
        if (std::uint32_t(entry.key) == id)
            return entry;
    return std::nullopt;
}
