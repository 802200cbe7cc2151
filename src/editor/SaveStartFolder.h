// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>

// The folder a save dialog opens on: the folder of the last save (`lastSaveDirectory`, the
// setting) while it is still a folder; else the user's desktop folder (XDG_DESKTOP_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs, ~/Desktop when the file does not say) when it exists; else
// the pictures folder (XDG_PICTURES_DIR, ~/Pictures) when it exists; else the home folder.
// Never the working folder: a dialog given a folder that does not exist opens there instead,
// which is why each candidate must exist, and a relative setting is not taken.
QString saveStartFolder(const QString& lastSaveDirectory);
