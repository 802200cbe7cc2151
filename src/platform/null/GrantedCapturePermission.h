// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/CapturePermission.h"

// The permission of desktops that have none to give: always granted, nothing to ask.
class GrantedCapturePermission : public CapturePermission {
public:
    bool isGranted() const override { return true; }
    void request() override {}
    std::optional<QString> forgetRefusal() override { return std::nullopt; }
};
