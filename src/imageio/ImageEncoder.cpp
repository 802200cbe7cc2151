// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "imageio/ImageEncoder.h"

#include "imageio/JpegEncoder.h"
#include "imageio/PngEncoder.h"

namespace ImageEncoder {

std::optional<QByteArray> encode(const QImage& image, ImageType type, double dpi) {
    // Quality 0.92 on the usual 0-to-1 scale is libjpeg's 92.
    constexpr int jpegQuality = 92;
    switch (type) {
    case ImageType::png:
        return PngEncoder::encode(image, dpi);
    case ImageType::jpeg:
        return JpegEncoder::encode(image, dpi, jpegQuality);
    }
    return std::nullopt;
}

} // namespace ImageEncoder
