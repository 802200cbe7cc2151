// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/SaveStartFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool isFolder(const QString& path) {
    return QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

} // namespace

QString saveStartFolder(const QString& lastSaveDirectory) {
    if (isFolder(lastSaveDirectory))
        return lastSaveDirectory;
    // QStandardPaths reads user-dirs.dirs at each call, as xdg-user-dir does.
    for (const auto location :
         {QStandardPaths::DesktopLocation, QStandardPaths::PicturesLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (isFolder(folder))
            return folder;
    }
    return QDir::homePath();
}
