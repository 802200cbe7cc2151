// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "render/BlurKernel.h"
#include "render/Renderer.h"

#include <QColorSpace>

#include <algorithm>
#include <new>

namespace Renderer {

double blurBlockSize(QSize imageSize) {
    // Used as is, not rounded: square edges need not fall on pixel edges.
    return std::max(std::max(imageSize.width(), imageSize.height()) / 110.0, 8.0);
}

ImageRef makeBlurred(const ImageRef& image) {
    if (!image || image->isNull())
        return image;
    QImage blurred = BlurKernel::pixellateAndBlur(*image, blurBlockSize(image->size()),
                                                  BlurKernel::threadCountFor(image->size()));
    if (blurred.isNull())
        return image;
    blurred.setDotsPerMeterX(image->dotsPerMeterX());
    blurred.setDotsPerMeterY(image->dotsPerMeterY());
    blurred.setColorSpace(image->colorSpace());
    try {
        return makeImageRef(std::move(blurred));
    } catch (const std::bad_alloc&) {
        return image;
    }
}

} // namespace Renderer
