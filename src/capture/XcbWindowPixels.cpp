// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/XcbWindowPixels.h"

#include "capture/XcbImageReader.h"
#include "capture/XcbTopLevel.h"
#include "capture/XcbWindowFrames.h"
#include "capture/XcbWindowRaise.h"

#include <xcb/composite.h>

#include <QPainter>

namespace {

// A compositing manager redirects every top-level window to a pixmap of its own, which the
// Composite extension names for us.
bool compositorRuns(const XcbConnection& connection) {
    xcb_connection_t* c = connection.get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_composite_id);
    if (!extension || !extension->present)
        return false;
    // NameWindowPixmap came with version 0.2.
    XcbReply<xcb_composite_query_version_reply_t> version(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    return version && (version->major_version > 0 || version->minor_version >= 2) &&
           connection.compositingManagerRuns();
}

// The top-level window's pixels over `rect` (desktop coordinates, inside its outer rectangle)
// from its off-screen pixmap; nothing when it has none, as when it is not redirected.
std::optional<QImage> readComposited(const XcbConnection& connection, const TopLevel& top,
                                     const QRect& rect) {
    xcb_connection_t* c = connection.get();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    XcbReply<xcb_generic_error_t> refused(
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, top.id, pixmap)));
    if (refused)
        return std::nullopt;
    QString error;
    // The pixmap holds the border too: its origin is the window's outer corner.
    std::optional<QImage> image =
        readDrawableImage(connection, {pixmap, top.depth, top.visual},
                          rect.translated(-top.outer.topLeft()), false, error);
    xcb_free_pixmap(c, pixmap);
    return image;
}

} // namespace

void showWindowOwnPixels(const XcbConnection& connection, ScreenShot& shot,
                         const WindowFrame& window, const QRect& rect) {
    // Moved or resized since the freeze: the rectangle the user saw is no longer this window's.
    if (readWindowFrame(connection, window.window) != window.rect)
        return;
    const std::optional<TopLevel> top = readTopLevel(connection, window.window);
    if (!top)
        return;
    // A frame the window manager draws smaller than the extents it announces keeps the rest
    // of the rectangle frozen.
    const QRect own = rect & top->outer & shot.bounds();
    if (own.isEmpty())
        return;
    std::optional<QImage> image;
    if (compositorRuns(connection))
        image = readComposited(connection, *top, own);
    if (!image)
        image = readRaised(connection, *top, window.window, own);
    xcb_flush(connection.get());
    if (!image || image->size() != own.size())
        return;
    QPainter painter(&shot.image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(own.topLeft() - shot.origin, *image);
}
