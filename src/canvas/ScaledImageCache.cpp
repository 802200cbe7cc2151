// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/ScaledImageCache.h"

#include <QPainter>

#include <cstring>

namespace {

bool sameObject(const std::weak_ptr<const QImage>& held, const ImageRef& image) {
    return !held.expired() && !held.owner_before(image) && !image.owner_before(held);
}

QImage opaqueCopy(const QImage& image, QSize size) {
    QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.hasAlphaChannel())
        return scaled.convertToFormat(QImage::Format_RGB32);
    // Laid over white in place, so that no second display-size buffer is needed: once every
    // pixel is opaque, the premultiplied pixels are valid RGB32 ones.
    scaled.convertTo(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&scaled);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(scaled.rect(), Qt::white);
    }
    scaled.reinterpretAsFormat(QImage::Format_RGB32);
    return scaled;
}

} // namespace

const QImage& ScaledImageCache::scaled(const ImageRef& image, QSize size) {
    if (sameObject(source, image) && copy.size() == size)
        return copy;
    source.reset();
    if (!image || image->isNull() || size.isEmpty()) {
        copy = QImage();
        return copy;
    }
    QImage fresh = opaqueCopy(*image, size);
    // Copied into the buffer already held rather than swapped for it: a new display-size
    // buffer on every change would leave the heap with a hole of that size now and then,
    // which shows as memory the process never gives back.
    if (copy.size() == fresh.size() && copy.format() == fresh.format() &&
        copy.bytesPerLine() == fresh.bytesPerLine()) {
        std::memcpy(copy.bits(), fresh.constBits(), static_cast<std::size_t>(fresh.sizeInBytes()));
    } else {
        copy = std::move(fresh);
    }
    source = image;
    return copy;
}

void ScaledImageCache::clear() {
    source.reset();
    copy = QImage();
}
