// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/AppServices.h"

#include "platform/PlatformLoader.h"

AppServices AppServices::system() {
    return {EditorServices::system(), PlatformLoader::loginItem(),
            PlatformLoader::capturePermission(), &PlatformLoader::hotKeys};
}
