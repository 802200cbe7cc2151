// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/XcbScreenGrabber.h"

#include "capture/XcbImageReader.h"

#include <xcb/randr.h>

namespace {

// Turns the server's monitor layout into a list of screens, then one root window read into a
// picture of them. Without RandR 1.5, or when it yields no usable monitor, a single screen the
// size of the root stands in, so the list is never empty. The one-argument grab by choice simply
// chains the two public halves, screens() and the grab of a list.
bool hasMonitors(xcb_connection_t* connection) {
    // The extension data belongs to xcb's per-connection cache and must not be freed, hence no
    // XcbReply around it.
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_randr_id);
    if (!extension || !extension->present)
        return false;
    XcbReply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
        connection, xcb_randr_query_version(connection, 1, 5), nullptr));
    // Monitors came with RandR 1.5.
    return version && (version->major_version > 1 ||
                       (version->major_version == 1 && version->minor_version >= 5));
}

QString atomName(xcb_connection_t* connection, xcb_get_atom_name_cookie_t cookie) {
    XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection, cookie, nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()),
                             xcb_get_atom_name_name_length(reply.get()));
}

std::vector<ScreenArea> randrMonitors(xcb_connection_t* connection, xcb_window_t root,
                                      const QRect& rootRect) {
    // The final 1 asks for active monitors only.
    XcbReply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
        connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
    if (!reply)
        return {};
    std::vector<ScreenArea> screens;
    std::vector<xcb_get_atom_name_cookie_t> names;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& monitor = *it.data;
        // On a root 1920 wide, a monitor at x 1800 with width 200 keeps 120 columns.
        const QRect geometry =
            QRect(monitor.x, monitor.y, monitor.width, monitor.height) & rootRect;
        // Skipping before both push_backs keeps screens and names index for index.
        if (geometry.isEmpty())
            continue;
        screens.push_back({{}, geometry, 1.0, monitor.primary != 0});
        // Only the request goes out here; replies are collected after the loop, so the names don't
        // cost one round trip per monitor.
        names.push_back(xcb_get_atom_name(connection, monitor.name));
    }
    for (std::size_t i = 0; i < screens.size(); ++i)
        screens[i].name = atomName(connection, names[i]);
    return screens;
}

// The monitors as the server describes them now, cut to the root window, in its order.
std::vector<ScreenArea> monitors(const XcbConnection& connection) {
    const xcb_screen_t* screen = connection.defaultScreen();
    const QRect rootRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    std::vector<ScreenArea> found;
    if (hasMonitors(connection.get()))
        found = randrMonitors(connection.get(), screen->root, rootRect);
    if (found.empty())
        found.push_back({{}, rootRect, 1.0, true});
    return found;
}

} // namespace

XcbScreenGrabber::XcbScreenGrabber(const XcbConnection& connection_, bool allowShm_,
                                   ShmFile* into_)
    : connection(connection_)
    , allowShm(allowShm_)
    , into(into_) {}

std::optional<ScreenShot> XcbScreenGrabber::grab(ScreenChoice choice) {
    return grab(screens(choice));
}

std::vector<ScreenArea> XcbScreenGrabber::screens(ScreenChoice choice) const {
    std::vector<ScreenArea> all = monitors(connection);
    // Indexing is valid because monitors() returns at least one entry.
    if (choice == ScreenChoice::primary)
        return {all[primaryScreenIndex(all)]};
    return all;
}

std::optional<ScreenShot> XcbScreenGrabber::grab(std::vector<ScreenArea> screens) {
    ScreenShot shot;
    shot.screens = std::move(screens);
    const QRect bounds = boundingRect(shot.screens);
    std::optional<QImage> image = readRootImage(connection, bounds, allowShm, error, into);
    if (!image)
        return std::nullopt;
    shot.image = std::move(*image);
    shot.origin = bounds.topLeft();
    // The bounding rectangle can include areas no monitor shows: 1920x1080 at (0,0) beside
    // 1280x1024 at (1920,0) gives 3200x1080, with a 1280x56 strip under the second. The origin
    // must be set first, as it ties image pixels to desktop positions.
    blackenUncovered(shot.image, shot.origin, shot.screens);
    return shot;
}
