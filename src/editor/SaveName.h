// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "imageio/ImageEncoder.h"

#include <QString>

// The name rule of the save dialogs. A name may carry folders ("v1.2/shot", a whole path from
// the desktop's dialog); only its last component has an extension, and a name whose leading
// dots make it hidden (".config") has none unless another dot follows ("a.b.png" has "png").

// The extension of the last component, as typed (no dot); empty when it has none.
QString extensionOf(const QString& name);

// The name with the last component's extension replaced by `extension`, or added when there is
// none. A name without a last component ("", "shots/", "..") is left as it is, since there is
// no file name to change.
QString withExtension(const QString& name, const QString& extension);

// The name a save in `type` writes: unchanged when its extension already names that format (in
// any case: "photo.JPG" and "photo.jpeg" for JPEG), otherwise with the format's own extension,
// jpg or png.
QString nameForFormat(const QString& name, ImageEncoder::ImageType type);
