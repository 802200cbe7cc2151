// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/PlatformLoader.h"

#include <functional>
#include <memory>

// The platform services an editor uses, handed in so that tests can pass their own.
struct EditorServices {
    std::shared_ptr<Sound> sound;
    std::shared_ptr<ShareServices> share;
    // The desktop's own file dialogs, asked for when a dialog opens; none unless given, and then
    // the toolkit's dialog serves.
    std::function<std::shared_ptr<FileChooser>()> fileChooser = [] { return nullptr; };

    // The back-ends chosen for this machine.
    static EditorServices system() {
        return {PlatformLoader::sound(), PlatformLoader::shareServices(),
                &PlatformLoader::fileChooser};
    }
};
