// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>

#include <memory>
#include <optional>

// Whether the app starts when the user logs in. The state lives in the system (an autostart
// entry) and is read afresh on every call, never cached.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // True only when the system will start this app at login.
    virtual bool isEnabled() const = 0;

    // Each returns nothing on success, or a short French description of what went wrong, to be
    // shown to the user.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
};
