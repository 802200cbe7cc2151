// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "editor/EditorServices.h"
#include "platform/CapturePermission.h"
#include "platform/HotKeys.h"
#include "platform/LoginItem.h"

#include <functional>
#include <memory>

// The platform services the app uses, handed in so that tests can pass their own.
struct AppServices {
    EditorServices editor;
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<CapturePermission> capturePermission;
    // Makes the global hot keys once the application object exists; none unless given.
    std::function<std::unique_ptr<HotKeys>()> hotKeys = [] { return nullptr; };

    // The back-ends chosen for this machine.
    static AppServices system();
};
