#pragma once

#include "CapturePermission.h"
#include "EditorServices.h"
#include "LoginItem.h"

#include <memory>

// The platform services the app uses, handed in so that tests can pass their own.
struct AppServices {
    EditorServices editor;
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<CapturePermission> capturePermission;

    // The back-ends chosen for this machine.
    static AppServices system();
};
