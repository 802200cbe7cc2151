#pragma once

#include "model/EditState.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

// A decoded image and the number of its pixels per view point (at least 1).
struct LoadedImage {
    ImageRef image;
    double pixelsPerPoint = 1;
};

// Reads the whole file and decodes its first image at once. Nothing when the file cannot be read,
// is not an image, or its first image cannot be decoded.
std::optional<LoadedImage> loadImage(const QString& path, double minPixelsPerPoint);

// The same, from the bytes of a file already in memory.
std::optional<LoadedImage> decodeImage(const QByteArray& bytes, double minPixelsPerPoint);
