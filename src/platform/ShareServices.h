// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// One way of handing a file to another program, with the title the share menu shows.
struct ShareService {
    QString title;
    std::function<void(const QString& filePath)> share;
};

// The sharing services this desktop offers. Each is listed only when the program or bus name it
// needs is present, so the menu never offers something that cannot work.
class ShareServices {
public:
    virtual ~ShareServices() = default;
    virtual std::vector<ShareService> available() = 0;
};

// Puts the file on the clipboard as a file to paste (in a file manager or a chat), which needs
// nothing but the clipboard and so is always offered.
ShareService copyFileService();
