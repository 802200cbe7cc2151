// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/ShareServices.h"

// Only the services that need no other program: what tests and bare machines get.
class NullShareServices : public ShareServices {
public:
    std::vector<ShareService> available() override { return {copyFileService()}; }
};
