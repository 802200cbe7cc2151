// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The windows on the X server of $DISPLAY: those the window manager lists in _NET_CLIENT_LIST
// that are viewable, and the top-levels that bypass it (the capture overlay). Escape comes from
// xdotool, through XTEST, into whatever holds the keyboard: the overlay grabs it.
#include "DesktopWindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

// A reply of xcb's, freed when it goes.
template <class Reply> struct Freed {
    // Takes over a reply that xcb allocated with malloc, hence free() and not delete. Null is
    // fine: it stands for a failed request, and free() ignores it, so callers test reply before
    // reading it. Copying is deleted because two owners would free the same block twice.
    explicit Freed(Reply* owned)
        : reply(owned) {}
    Reply* reply;
    ~Freed() { std::free(reply); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
};

class X11Windows final : public DesktopWindows {
public:
    X11Windows()
        : connection(xcb_connect(nullptr, nullptr)) {
        // xcb_connect() returns an object even on failure, so the destructor can disconnect it
        // either way. After this early return the root and the atoms stay at NONE.
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        clientList = atom("_NET_CLIENT_LIST");
        netWmName = atom("_NET_WM_NAME");
        netWmPid = atom("_NET_WM_PID");
        utf8String = atom("UTF8_STRING");
        wmProtocols = atom("WM_PROTOCOLS");
        wmDeleteWindow = atom("WM_DELETE_WINDOW");
    }
    ~X11Windows() override { xcb_disconnect(connection); }
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    bool ok() const override { return !xcb_connection_has_error(connection); }

    // No value means the server could not be asked; an empty vector means it answered and nothing
    // qualified.
    std::optional<std::vector<ShownWindow>> list() override {
        if (!ok())
            return std::nullopt;
        std::vector<xcb_window_t> candidates;
        const std::string clients = property(root, clientList, XCB_ATOM_WINDOW);
        // The property holds packed 32-bit window ids. They are copied out with memcpy because a
        // string's bytes need not be aligned for one.
        for (std::size_t at = 0; at + 4 <= clients.size(); at += 4) {
            xcb_window_t window = 0;
            std::memcpy(&window, clients.data() + at, 4);
            candidates.push_back(window);
        }
        const Freed<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)};
        if (!tree.reply)
            return std::nullopt;
        // This points into the reply, so tree must outlive the loop below.
        const xcb_window_t* children = xcb_query_tree_children(tree.reply);
        for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i)
            candidates.push_back(children[i]);
        std::vector<ShownWindow> shown;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            // The ids from the client list come first, four bytes each: with 12 bytes, indexes 0
            // to 2 are managed (0, 4 and 8 are below 12) and index 3 is the root's first child.
            // Changing the order in which candidates is filled breaks this test.
            const bool managed = i * 4 < clients.size();
            if (std::optional<ShownWindow> window = describe(candidates[i], managed))
                shown.push_back(std::move(*window));
        }
        return shown;
    }

    void pressEscape(const ShownWindow&) override {
        exitCode(spawn({"/usr/bin/xdotool", "key", "Escape"}, environmentWith({})), 5s);
    }

    void close(const ShownWindow& window) override {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        // The id is the decimal text describe() wrote; std::stoul throws on text that does not
        // start with a number.
        message.window = xcb_window_t(std::stoul(window.id));
        message.type = wmProtocols;
        message.data.data32[0] = wmDeleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        // Requests wait in xcb's buffer until flushed. Nothing waits for the window to go: the
        // program may take its time or decline.
        xcb_flush(connection);
    }

private:
    // A managed client that is viewable, or a viewable top-level that bypasses the manager.
    std::optional<ShownWindow> describe(xcb_window_t window, bool managed) {
        const Freed<xcb_get_window_attributes_reply_t> attributes{xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr)};
        // A window can vanish after it was listed; its reply is then null and it is skipped. A
        // managed client directly under the root is a candidate twice, and the override_redirect
        // test drops the second one.
        if (!attributes.reply || attributes.reply->map_state != XCB_MAP_STATE_VIEWABLE ||
            (!managed && !attributes.reply->override_redirect))
            return std::nullopt;
        const Freed<xcb_get_geometry_reply_t> geometry{
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)};
        if (!geometry.reply)
            return std::nullopt;
        std::string title = property(window, netWmName, utf8String);
        if (title.empty())
            title = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        const std::string pid = property(window, netWmPid, XCB_ATOM_CARDINAL);
        // Stays 0 when the window does not state its process.
        std::uint32_t number = 0;
        if (pid.size() == 4)
            std::memcpy(&number, pid.data(), 4);
        return ShownWindow{std::to_string(window), pid_t(number), title, geometry.reply->width,
                           geometry.reply->height};
    }

    // The 0 makes the server create a name it does not know yet, so NONE comes back only when the
    // request fails.
    xcb_atom_t atom(const char* name) {
        const Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr)};
        return reply.reply ? reply.reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // Returns the raw bytes, empty when the property is absent, has another type or the request
    // fails. The limit of 4096 counts 32-bit units, so at most 16384 bytes are read, or 4096
    // window ids.
    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, name, type, 0, 4096), nullptr)};
        if (!reply.reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.reply)),
                           std::size_t(xcb_get_property_value_length(reply.reply)));
    }

    xcb_connection_t* connection;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t wmDeleteWindow = XCB_ATOM_NONE;
};

} // namespace

// The object is returned even when the connection failed; ok() tells.
std::unique_ptr<DesktopWindows> x11Windows() {
    return std::make_unique<X11Windows>();
}

} // namespace bench
