// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "imageio/ImageEncoder.h"
#include "model/EditState.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class EditSession;

// The image an export sends out: the session's flattened image, or nothing when flattening failed
// while there were annotations. The renderer then hands back the bare base image, and sending
// that would silently drop a blur the user meant to hide something with.
std::optional<ImageRef> exportableImage(EditSession& session);

// The export resolution of a session: 72 dots per inch for each point.
double exportDpi(const EditSession& session);

// "Capture 2024-03-05 à 14.07.09": French whatever the user's locale, local time.
QString defaultName(const QDateTime& captureDate);

// JPEG for a name ending in .jpg or .jpeg in any case, PNG for anything else (also no extension).
ImageEncoder::ImageType imageTypeForName(const QString& fileName);
