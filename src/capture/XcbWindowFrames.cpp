// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/XcbWindowFrames.h"

#include <algorithm>

namespace {

// Asks the X server where the desktop's windows and the pointer are. readWindowFrames takes its
// candidates from the window manager's stacking property, or from the root's children when that
// yields none, and calls ask for the whole list before outerRect collects a reply. readWindowFrame
// runs the same pair for a single window. The cookies in Requests join the two halves: ask fills
// them and outerRect redeems them, once each.
std::vector<xcb_window_t> windowList(xcb_connection_t* connection, xcb_window_t root,
                                     xcb_atom_t property) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_WINDOW, 0, 1u << 16),
        nullptr));
    // An absent property comes back with format 0 and so ends as an empty list, which sends
    // readWindowFrames to the root's children.
    if (!reply || reply->format != 32)
        return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an id takes four, so 12 bytes give three ids.
    return {windows, windows + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<xcb_window_t> rootChildren(xcb_connection_t* connection, xcb_window_t root) {
    XcbReply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!reply)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return {children, children + xcb_query_tree_children_length(reply.get())};
}

// left, right, top, bottom, as _NET_FRAME_EXTENTS has them; zero when the property is absent.
QMargins frameExtents(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    // Four 32-bit numbers take 16 bytes; with a shorter value the reads below would run past its
    // end.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16)
        return {};
    const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // QMargins wants left, top, right, bottom, so the middle two swap: 4, 5, 30, 6 becomes left 4,
    // top 30, right 5, bottom 6.
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

struct Requests {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t extents;
};

// The window's outer rectangle on the desktop, when it is shown.
std::optional<QRect> outerRect(xcb_connection_t* connection, const Requests& requests) {
    // All four replies are collected before any is judged, because a cookie never redeemed would
    // leave its reply queued in the connection.
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, requests.attributes, nullptr));
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, requests.geometry, nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> position(
        xcb_translate_coordinates_reply(connection, requests.position, nullptr));
    const QMargins extents = frameExtents(connection, requests.extents);
    // Menus and tooltips bypass the window manager; they are not windows one captures.
    if (!attributes || !geometry || !position || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->override_redirect)
        return std::nullopt;
    const int border = geometry->border_width;
    // The geometry's own x and y are relative to the parent, which may be a frame, so only its
    // size is used; the translated point is the corner inside the border.
    const QRect client(position->dst_x, position->dst_y, geometry->width, geometry->height);
    // An 800x600 client at 104, 130 with border 1 and the margins 4, 30, 5, 6 gives 811x638 at 99,
    // 99.
    return client.marginsAdded(extents + QMargins(border, border, border, border));
}

// Sends without waiting, so calls for many windows can be queued back to back. The property length
// 4 counts 32-bit units.
Requests ask(const XcbConnection& connection, xcb_window_t window, xcb_atom_t extents) {
    xcb_connection_t* c = connection.get();
    return {window, xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
            xcb_translate_coordinates(c, window, connection.root(), 0, 0),
            xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4)};
}

} // namespace

std::vector<WindowFrame> readWindowFrames(const XcbConnection& connection) {
    xcb_connection_t* c = connection.get();
    const std::vector<xcb_atom_t> atoms =
        connection.atoms({"_NET_CLIENT_LIST_STACKING", "_NET_FRAME_EXTENTS"});
    std::vector<xcb_window_t> windows = windowList(c, connection.root(), atoms[0]);
    if (windows.empty())
        windows = rootChildren(c, connection.root());
    // Every request first, then every reply: one round trip for the lot.
    std::vector<Requests> requests;
    requests.reserve(windows.size());
    for (xcb_window_t window : windows)
        requests.push_back(ask(connection, window, atoms[1]));
    std::vector<WindowFrame> frames;
    for (const Requests& request : requests) {
        if (std::optional<QRect> rect = outerRect(c, request))
            frames.push_back({*rect, request.window});
    }
    // Both lists run from the bottom of the stack to the top.
    std::reverse(frames.begin(), frames.end());
    return frames;
}

// showWindowOwnPixels tests this result for equality with a rectangle from readWindowFrames, so
// both must keep using the same calculation.
std::optional<QRect> readWindowFrame(const XcbConnection& connection, xcb_window_t window) {
    const xcb_atom_t extents = connection.atoms({"_NET_FRAME_EXTENTS"})[0];
    return outerRect(connection.get(), ask(connection, window, extents));
}

std::optional<QPoint> readPointer(const XcbConnection& connection) {
    XcbReply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(
        connection.get(), xcb_query_pointer(connection.get(), connection.root()), nullptr));
    // On another screen the coordinates would refer to that screen's root.
    if (!reply || !reply->same_screen)
        return std::nullopt;
    return QPoint(reply->root_x, reply->root_y);
}
