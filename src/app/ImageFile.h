// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "imageio/ImageLoader.h"

#include <QString>

#include <optional>
#include <variant>

// Whose image file it is: a user's, which other programs may change while an editor shows it,
// or the capture tool's file for the app, in the app's private folder and deleted once read,
// which may be mapped into memory rather than read (RegularFileReader::mapFromMemory).
enum class ImageFileOwner { user, app };

// Reads an image file the user asked to open, or the capture tool's file, and decodes its first
// image. The file is refused from its size before it is read when it is larger than any image
// the loader decodes, and from its first bytes when they start no image; a file that does not
// fit in memory is refused too, and nothing of it stays. Otherwise the reason, a short French
// phrase for the command line.
std::variant<LoadedImage, QString> readImageFile(const QString& path, double minPixelsPerPoint,
                                                 ImageFileOwner owner = ImageFileOwner::user);

// The same judgement from the file's size and first bytes only, at once whatever its size: the
// reason the file cannot be an image, or nothing when it may be one.
std::optional<QString> checkImageFile(const QString& path);
