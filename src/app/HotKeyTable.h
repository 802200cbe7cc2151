// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "app/AppRequest.h"
#include "platform/HotKeys.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The global hot keys; the raw value is the id each one is registered and reported with.
enum class HotKey : std::uint32_t { area = 1, fullScreen = 2, window = 3 };

// One row of the app's hot-key table, the only one: the id, the capture it starts, the key
// combination and the text the desktop's shortcut settings show for it.
struct HotKeyEntry {
    HotKey key;
    CaptureKind capture;
    int digit;       // the top-row key that carries this digit
    bool alt;        // with Alt besides Ctrl+Shift
    QString name;    // a stable name for desktops that bind by name
    QString trigger; // as the desktop's shortcut settings spell it
    QString description;

    HotKeyCombination combination() const;
};

// In registration order: area (Ctrl+Shift+2), full screen (Ctrl+Shift+1), window
// (Ctrl+Shift+Alt+3).
const std::vector<HotKeyEntry>& hotKeyTable();

// The table as the platform grabs it.
std::vector<HotKeyCombination> hotKeyCombinations();

// The row of a reported id; nothing for an id the table does not hold.
std::optional<HotKeyEntry> hotKeyEntry(std::uint32_t id);
