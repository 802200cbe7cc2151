// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/XcbConnection.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

// Reads `rect` of the root window (device pixels) as an opaque Format_RGB32 image: through a
// MIT-SHM segment the server fills, where it offers one and `allowShm` is set, otherwise by a
// plain GetImage. At 4K the first takes about a third of the second's time. Nothing on failure,
// with a French message in `error`.
std::optional<QImage> readRootImage(const XcbConnection& connection, const QRect& rect,
                                    bool allowShm, QString& error);

// A window or pixmap with the depth and visual its pixels follow.
struct DrawableFormat {
    xcb_drawable_t id;
    std::uint8_t depth;
    xcb_visualid_t visual;
};

// The same for `rect` of any drawable, in its own coordinates. A depth-32 drawable with an
// alpha channel comes out opaque, its colours as over black.
std::optional<QImage> readDrawableImage(const XcbConnection& connection,
                                        const DrawableFormat& drawable, const QRect& rect,
                                        bool allowShm, QString& error);
