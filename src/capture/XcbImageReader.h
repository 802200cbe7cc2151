// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "capture/XcbConnection.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <sys/types.h>

// Where the server may put the pixels it reads through MIT-SHM: by default a segment of fresh
// memory, mapped as the image; given one of these, a file of the caller's from `offset` on (a
// multiple of 16), grown as needed, so that the pixels reach that file without a copy. The
// image then shows the file's own pages, and `filled` says so.
struct ShmFile {
    int fd = -1;
    off_t offset = 0;
    // Once the server has written them: where the file's pixels are mapped, as the image shows
    // them; null when the image holds them elsewhere.
    const uchar* filled = nullptr;
};

// Reads `rect` of the root window (device pixels) as an opaque Format_RGB32 image: through a
// MIT-SHM segment the server fills (`into`, when given), where it offers one and `allowShm` is
// set, otherwise by a plain GetImage. At 4K the first takes about a third of the second's time.
// Nothing on failure, with a French message in `error`.
std::optional<QImage> readRootImage(const XcbConnection& connection, const QRect& rect,
                                    bool allowShm, QString& error, ShmFile* into = nullptr);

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
                                        bool allowShm, QString& error, ShmFile* into = nullptr);
