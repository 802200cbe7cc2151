// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/XcbTopLevel.h"

namespace {

// Window managers nest a client a level or two down; a deeper chain is no desktop we know.
constexpr int deepestNesting = 16;

} // namespace

std::optional<TopLevel> readTopLevel(const XcbConnection& connection, xcb_window_t client) {
    xcb_connection_t* c = connection.get();
    xcb_window_t window = client;
    for (int level = 0;; ++level) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || tree->parent == XCB_NONE || level == deepestNesting)
            return std::nullopt;
        if (tree->parent == connection.root())
            break;
        window = tree->parent;
    }
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, window);
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    // A child of the root has its position on the desktop; it is that of its outer corner.
    const int border = geometry->border_width;
    return TopLevel{window,
                    QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                          geometry->height + 2 * border),
                    geometry->depth, attributes->visual};
}
