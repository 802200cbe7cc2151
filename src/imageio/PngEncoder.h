// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "imageio/EmbeddedProfile.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace PngEncoder {

// Cuts the rows into bands of about 2 MiB of image data, one band for small images.
inline constexpr int automaticParts = 0;

// How hard deflate works: small comes within a few percent of libpng's default output; fast
// spends less time for a file about a tenth larger, for a file read once and deleted.
enum class Compression { small, fast };

// One PNG file of `image`: 8-bit RGB when every pixel is opaque, otherwise non-premultiplied
// RGBA, with a pHYs chunk of `dpi` on both axes, and an iCCP chunk of `profile` unless it is
// empty. The rows are cut into `parts` bands compressed in parallel into one zlib stream; the
// bytes depend only on the image, `dpi`, the profile and the number of bands, never on the number
// of threads or their timing. Nothing when `dpi` is not positive and finite, the image is null,
// or memory runs out.
std::optional<QByteArray> encode(const QImage& image, double dpi, int parts = automaticParts,
                                 const EmbeddedProfile& profile = {},
                                 Compression compression = Compression::small);

} // namespace PngEncoder
