// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <optional>

// The editor's tools. The raw value is also the tool's position in the editor's tool bar.
enum class Tool : int {
    text = 0,
    highlight = 1,
    blur = 2,
    crop = 3,
};

constexpr int rawValue(Tool tool) {
    return static_cast<int>(tool);
}

// The tool whose raw value is `value`, or nothing for any other integer.
constexpr std::optional<Tool> toolFromRawValue(int value) {
    if (value < rawValue(Tool::text) || value > rawValue(Tool::crop))
        return std::nullopt;
    return static_cast<Tool>(value);
}
