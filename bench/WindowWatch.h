// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

// Watches top-level windows appear and go on the X server of $DISPLAY, through a connection of
// its own: the moment a window is mapped is the moment a person sees it.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <poll.h>

namespace bench {

class WindowWatch {
public:
    // A mapped top-level: the window manager's frame (or the window itself when unmanaged)
    // and the program's own window inside it.
    struct TopLevel {
        xcb_window_t frame;
        xcb_window_t client;
    };

    WindowWatch() {
        int screenNumber = 0;
        connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        root = screens.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        wmProtocols = atom("WM_PROTOCOLS");
        wmDeleteWindow = atom("WM_DELETE_WINDOW");
        netWmName = atom("_NET_WM_NAME");
        utf8String = atom("UTF8_STRING");
    }
    ~WindowWatch() { xcb_disconnect(connection); }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    bool ok() const { return !xcb_connection_has_error(connection); }

    // Handles what already happened and forgets the windows seen so far.
    void reset() {
        pump([] { return true; }, std::chrono::milliseconds(0));
        seen.clear();
        gone.clear();
    }

    // Top-levels mapped since the last reset(), in order.
    const std::vector<TopLevel>& mapped() const { return seen; }

    bool waitMapped(std::size_t count, std::chrono::milliseconds timeout) {
        return pump([&] { return seen.size() >= count; }, timeout);
    }

    // Waits until every window of mapped() is unmapped or destroyed again.
    bool waitAllUnmapped(std::chrono::milliseconds timeout) {
        return pump(
            [&] {
                return std::all_of(seen.begin(), seen.end(),
                                   [&](const TopLevel& t) { return gone.contains(t.frame); });
            },
            timeout);
    }

    // The window's title (_NET_WM_NAME, else WM_NAME).
    std::string title(xcb_window_t window) {
        std::string name = property(window, netWmName, utf8String);
        return name.empty() ? property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : name;
    }

    // Asks a window to close, as the window manager's close button does.
    void close(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = wmProtocols;
        message.data.data32[0] = wmDeleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }

    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr);
        std::string value;
        if (reply)
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    // Handles events until `done` holds or `timeout` has passed; false on timeout or when the
    // connection broke.
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                handle(*event);
                std::free(event);
            }
            if (done())
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (!ok() || left.count() <= 0)
                return false;
            pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&watched, 1, static_cast<int>(left.count()));
        }
    }

    void handle(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY: {
            // A window manager moves a new window into its frame before it maps the frame.
            const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
            if (reparent.parent != root)
                clientOf[reparent.parent] = reparent.window;
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (map.event != root || map.override_redirect)
                break; // menus, tool tips and drag images are no windows of their own
            const auto client = clientOf.find(map.window);
            seen.push_back({map.window, client == clientOf.end() ? map.window : client->second});
            gone.erase(map.window);
            break;
        }
        case XCB_UNMAP_NOTIFY:
            gone.insert(reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window);
            break;
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t window =
                reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
            gone.insert(window);
            clientOf.erase(window);
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t wmDeleteWindow = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    std::map<xcb_window_t, xcb_window_t> clientOf; // frame -> client
    std::vector<TopLevel> seen;
    std::set<xcb_window_t> gone;
};

} // namespace bench
