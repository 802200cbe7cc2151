// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/HotKeys.h"

#include <vector>

// The combinations the platform tests hand in, as the app's table does: area (Ctrl+Shift+2),
// full screen (Ctrl+Shift+1), window (Ctrl+Shift+Alt+3).
inline std::vector<HotKeyCombination> testHotKeyCombinations() {
    return {
        {1,
         2,
         false,
         QStringLiteral("area"),
         QStringLiteral("CTRL+SHIFT+2"),
         QStringLiteral("Capturer une zone"),
         {QStringLiteral("capture"), QStringLiteral("area")}},
        {2,
         1,
         false,
         QStringLiteral("full-screen"),
         QStringLiteral("CTRL+SHIFT+1"),
         QStringLiteral("Capturer l'écran entier"),
         {QStringLiteral("capture"), QStringLiteral("screen")}},
        {3,
         3,
         true,
         QStringLiteral("window"),
         QStringLiteral("CTRL+SHIFT+ALT+3"),
         QStringLiteral("Capturer une fenêtre"),
         {QStringLiteral("capture"), QStringLiteral("window")}},
    };
}
