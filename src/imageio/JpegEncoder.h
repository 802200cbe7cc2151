// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "imageio/EmbeddedProfile.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace JpegEncoder {

// One baseline JFIF file of `image` at quality `quality` (libjpeg's 1 to 100 scale), its density
// recorded as `dpi` dots per inch on both axes, carrying `profile` in APP2 markers unless it is
// empty or more than they hold (255 × 65519 bytes). Transparent pixels are laid over white first.
// Nothing when `dpi` is not positive and finite, the image is null or libjpeg refuses it (for
// instance a side over 65500 pixels); libjpeg never prints or exits.
std::optional<QByteArray> encode(const QImage& image, double dpi, int quality,
                                 const EmbeddedProfile& profile = {});

} // namespace JpegEncoder
