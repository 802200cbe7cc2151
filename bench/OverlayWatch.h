// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// Sees a window that bypasses the window manager come and go on the X server of $DISPLAY: the
// capture tool's overlay, or the yardstick standing in for it. Menus bypass it too, so this
// holds only while no menu is open.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>

#include <poll.h>

namespace bench {

class OverlayWatch {
public:
    OverlayWatch()
        : connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~OverlayWatch() { xcb_disconnect(connection); }
    OverlayWatch(const OverlayWatch&) = delete;
    OverlayWatch& operator=(const OverlayWatch&) = delete;

    bool ok() const { return !xcb_connection_has_error(connection); }
    bool waitMapped(std::chrono::milliseconds timeout) { return wait(true, timeout); }
    bool waitUnmapped(std::chrono::milliseconds timeout) { return wait(false, timeout); }

private:
    bool wait(bool mapped, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (ok() && std::chrono::steady_clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const int type = event->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY &&
                    reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect)
                    overlay = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                else if (type == XCB_UNMAP_NOTIFY &&
                         reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == overlay)
                    overlay = XCB_NONE;
                std::free(event);
            }
            if ((overlay != XCB_NONE) == mapped)
                return true;
            pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&watched, 1, 5);
        }
        return false;
    }

    xcb_connection_t* connection;
    xcb_window_t overlay = XCB_NONE;
};

} // namespace bench
