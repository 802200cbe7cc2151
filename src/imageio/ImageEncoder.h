// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace ImageEncoder {

enum class ImageType { png, jpeg };

// One complete PNG or JPEG file recording `dpi` on both axes (JPEG quality 0.92) and carrying the
// image's colour profile as embeddedProfile() chooses it, or nothing.
std::optional<QByteArray> encode(const QImage& image, ImageType type, double dpi);

} // namespace ImageEncoder
