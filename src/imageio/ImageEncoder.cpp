// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageEncoder.h"

#include "imageio/EmbeddedProfile.h"
#include "imageio/JpegEncoder.h"
#include "imageio/PngEncoder.h"

#include <QColorSpace>

namespace ImageEncoder {

std::optional<QByteArray> encode(const QImage& image, ImageType type, double dpi) {
    // Quality 0.92 on the usual 0-to-1 scale is libjpeg's 92.
    constexpr int jpegQuality = 92;
    // Nothing to copy or compute for an untagged image, such as every screenshot.
    const EmbeddedProfile profile = embeddedProfile(image.colorSpace());
    switch (type) {
    case ImageType::png:
        return PngEncoder::encode(image, dpi, PngEncoder::automaticParts, profile);
    case ImageType::jpeg:
        return JpegEncoder::encode(image, dpi, jpegQuality, profile);
    }
    return std::nullopt;
}

} // namespace ImageEncoder
