// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/ShareServices.h"

// The freedesktop ways of sharing a file: the OpenURI portal's application chooser, the file
// manager's ShowItems, xdg-email with an attachment, and the clipboard. Presence is checked each
// time the menu is built, since portals and file managers come and go with the session.
class XdgShareServices : public ShareServices {
public:
    std::vector<ShareService> available() override;
};
