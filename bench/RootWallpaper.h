// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// A screenshot shown as the X screen's background, so that a capture of the screen reads and
// writes a realistic picture rather than one flat colour.

#include <xcb/xcb.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace bench {

// Shows `image` (the screen's size, RGB32) as the root window's background; false when it is
// not the screen's size. Returns once the server has handled it.
inline bool showWallpaper(xcb_connection_t* connection, const xcb_screen_t& screen,
                          const QImage& image) {
    const int width = screen.width_in_pixels;
    const int height = screen.height_in_pixels;
    if (image.width() != width || image.height() != height ||
        image.format() != QImage::Format_RGB32)
        return false;
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, screen.root_depth, pixmap, screen.root, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    // In bands, to stay under the server's request size.
    constexpr int band = 64;
    for (int y = 0; y < height; y += band) {
        const int rows = std::min(band, height - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, rows, 0, y, 0,
                      screen.root_depth, uint32_t(rows * image.bytesPerLine()),
                      image.constScanLine(y));
    }
    xcb_change_window_attributes(connection, screen.root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(connection, 0, screen.root, 0, 0, 0, 0);
    xcb_free_gc(connection, gc);
    xcb_free_pixmap(connection, pixmap);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return true;
}

} // namespace bench
