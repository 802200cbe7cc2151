// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>

#include <optional>

// A folder only this user can enter, for files handed to other programs: $XDG_RUNTIME_DIR/
// pixelmarque/<name>, or a fresh mkdtemp folder in the temporary directory when there is no
// runtime directory. Never a fixed name in the shared /tmp, where another user could plant a
// link or read the image.
//
// Each folder on the way that we own is checked: a real directory (not a link), ours, with no
// group or other permission bits. Returns nothing when no such folder can be had.
std::optional<QString> privateFolder(const QString& name);

// Creates `path` mode 0700 if missing, then accepts it only if it is a directory we own that
// nobody else can enter; lstat, so a link planted in its place is refused rather than followed.
bool ensurePrivateDirectory(const QString& path);
