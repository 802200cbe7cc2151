// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "model/EditState.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

// A decoded image and the number of its pixels per view point (at least 1).
struct LoadedImage {
    ImageRef image;
    double pixelsPerPoint = 1;
};

// Decodes the first image of a whole file's bytes at once. Nothing when they are not an image or
// their first image cannot be decoded.
std::optional<LoadedImage> decodeImage(const QByteArray& bytes, double minPixelsPerPoint);
// The same for bytes that `owner` holds (a file mapped into memory): the image of a plain BMP
// shares them and keeps `owner` as long as it lives; any other is decoded from them.
std::optional<LoadedImage> decodeImage(QByteArrayView bytes, std::shared_ptr<const void> owner,
                                       double minPixelsPerPoint);

// How many of a file's first bytes judgeImageHead() wants.
inline constexpr qsizetype imageHeadBytes = 64 * 1024;

// What a file's first bytes tell of the image in it, judged before the whole file is read so
// that a large file of something else is refused at once.
enum class ImageHead {
    notAnImage, // no reader knows the format
    tooLarge,   // the header states a size decodeImage() refuses
    mayDecode,  // a known format, of a decodable or not yet stated size
};
ImageHead judgeImageHead(const QByteArray& head);
