// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/XcbWindowRaise.h"

#include "capture/XcbImageReader.h"

#include <xcb/damage.h>

#include <QRegion>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a busy client to redraw, short enough that a window manager ignoring us
// costs the user no more than a blink.
constexpr std::chrono::milliseconds longestWait(1000);
// The client's own windows whose exposures are followed; a toolkit making more is rare.
constexpr std::size_t mostTrackedWindows = 512;

// _NET_RESTACK_WINDOW's details, as ConfigureWindow's stack modes.
constexpr std::uint32_t above = XCB_STACK_MODE_ABOVE;
constexpr std::uint32_t below = XCB_STACK_MODE_BELOW;
// A pager's request: window managers obey it without second-guessing focus stealing.
constexpr std::uint32_t fromPager = 2;

std::vector<xcb_window_t> windowProperty(xcb_connection_t* c, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, 1u << 16), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// What lies over `top` within `rect`: the shown root children above it in the stack. Nothing
// when `top` is no longer a child of the root.
std::optional<QRegion> coveredPart(const XcbConnection& connection, xcb_window_t top,
                                   const QRect& rect) {
    xcb_connection_t* c = connection.get();
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, connection.root()), nullptr));
    if (!tree)
        return std::nullopt;
    // Bottom of the stack first.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
    const xcb_window_t* self = std::find(children, end, top);
    if (self == end)
        return std::nullopt;
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> asked;
    for (const xcb_window_t* other = self + 1; other != end; ++other)
        asked.emplace_back(xcb_get_window_attributes(c, *other), xcb_get_geometry(c, *other));
    QRegion covered;
    for (const auto& [attributesCookie, geometryCookie] : asked) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, geometryCookie, nullptr));
        // An input-only window hides nothing.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        const int border = geometry->border_width;
        covered |= QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                         geometry->height + 2 * border) &
                   rect;
    }
    return covered;
}

// The client and every window inside it, with the desktop position of each one's inside.
std::unordered_map<xcb_window_t, QPoint> clientWindows(const XcbConnection& connection,
                                                       xcb_window_t client) {
    xcb_connection_t* c = connection.get();
    std::unordered_map<xcb_window_t, QPoint> found;
    std::vector<xcb_window_t> level{client};
    while (!level.empty() && found.size() < mostTrackedWindows) {
        std::vector<std::pair<xcb_query_tree_cookie_t, xcb_translate_coordinates_cookie_t>> asked;
        for (xcb_window_t window : level)
            asked.emplace_back(xcb_query_tree(c, window),
                               xcb_translate_coordinates(c, window, connection.root(), 0, 0));
        std::vector<xcb_window_t> next;
        for (std::size_t i = 0; i < level.size(); ++i) {
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, asked[i].first, nullptr));
            XcbReply<xcb_translate_coordinates_reply_t> position(
                xcb_translate_coordinates_reply(c, asked[i].second, nullptr));
            if (!tree || !position)
                continue;
            found.emplace(level[i], QPoint(position->dst_x, position->dst_y));
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            next.insert(next.end(), children,
                        children + xcb_query_tree_children_length(tree.get()));
        }
        level = std::move(next);
    }
    return found;
}

void sendToWindowManager(const XcbConnection& connection, xcb_window_t client, xcb_atom_t type,
                         std::uint32_t first, std::uint32_t second, std::uint32_t third) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = client;
    message.type = type;
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    message.data.data32[2] = third;
    xcb_send_event(connection.get(), 0, connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// Raises the window and knows how to put it back: below the window that lay just above it.
class Raise {
public:
    Raise(const XcbConnection& connection_, xcb_window_t top_, xcb_window_t client_)
        : connection(connection_)
        , top(top_)
        , client(client_) {
        xcb_connection_t* c = connection.get();
        const std::vector<xcb_atom_t> atoms =
            connection.atoms({"_NET_SUPPORTED", "_NET_RESTACK_WINDOW", "_NET_ACTIVE_WINDOW",
                              "_NET_CLIENT_LIST_STACKING"});
        restackAtom = atoms[1];
        const std::vector<xcb_atom_t> supported =
            windowProperty(c, connection.root(), atoms[0], XCB_ATOM_ATOM);
        const auto offers = [&](xcb_atom_t atom) {
            return atom != XCB_ATOM_NONE &&
                   std::find(supported.begin(), supported.end(), atom) != supported.end();
        };
        if (offers(restackAtom)) {
            way = Way::restack;
            nextAbove = windowAbove(windowProperty(c, connection.root(), atoms[3], XCB_ATOM_WINDOW),
                                    client);
            sendToWindowManager(connection, client, restackAtom, fromPager, XCB_NONE, above);
        } else if (offers(atoms[2])) {
            // Activating also focuses the window, which is not ours to give back.
            way = Way::activate;
            sendToWindowManager(connection, client, atoms[2], fromPager, XCB_CURRENT_TIME, 0);
        } else {
            // Without a window manager nobody redirects the request; under one that speaks no
            // EWMH it becomes a request the manager may grant.
            way = Way::configure;
            XcbReply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c, xcb_query_tree(c, connection.root()), nullptr));
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                nextAbove = windowAbove(
                    {children, children + xcb_query_tree_children_length(tree.get())}, top);
            }
            const std::uint32_t values[] = {above};
            xcb_configure_window(c, top, XCB_CONFIG_WINDOW_STACK_MODE, values);
        }
        xcb_flush(c);
    }

    ~Raise() {
        if (nextAbove == XCB_NONE)
            return;
        if (way == Way::restack) {
            sendToWindowManager(connection, client, restackAtom, fromPager, nextAbove, below);
        } else if (way == Way::configure) {
            const std::uint32_t values[] = {nextAbove, below};
            xcb_configure_window(connection.get(), top,
                                 XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        }
        xcb_flush(connection.get());
    }

    Raise(const Raise&) = delete;
    Raise& operator=(const Raise&) = delete;

private:
    enum class Way { restack, activate, configure };

    // The window just above `window` in a stack listed from the bottom up.
    static xcb_window_t windowAbove(const std::vector<xcb_window_t>& stack, xcb_window_t window) {
        const auto self = std::find(stack.begin(), stack.end(), window);
        return self == stack.end() || self + 1 == stack.end() ? xcb_window_t(XCB_NONE)
                                                              : *(self + 1);
    }

    const XcbConnection& connection;
    xcb_window_t top;
    xcb_window_t client;
    xcb_atom_t restackAtom = XCB_ATOM_NONE;
    Way way = Way::configure;
    xcb_window_t nextAbove = XCB_NONE;
};

bool hasDamage(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
    if (!extension || !extension->present)
        return false;
    XcbReply<xcb_damage_query_version_reply_t> version(
        xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    return version != nullptr;
}

void selectEvents(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask) {
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

// Follows the raise through the server's events: the stack changing, the client's windows
// exposed, and what is drawn on the screen (Damage on the root reports drawing in any window).
// A window with a background has it painted before its Expose goes out, so only drawing that
// comes after an exposure counts as the client's repaint of it.
class RepaintWatch {
public:
    RepaintWatch(const XcbConnection& connection_, xcb_window_t client, const QRect& rect_)
        : connection(connection_)
        , rect(rect_)
        , damageEvent(xcb_get_extension_data(connection.get(), &xcb_damage_id)->first_event +
                      XCB_DAMAGE_NOTIFY) {
        xcb_connection_t* c = connection.get();
        selectEvents(c, connection.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        windows = clientWindows(connection, client);
        for (const auto& entry : windows)
            selectEvents(c, entry.first, XCB_EVENT_MASK_EXPOSURE);
        damage = xcb_generate_id(c);
        xcb_damage_create(c, damage, connection.root(), XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    }

    ~RepaintWatch() {
        xcb_connection_t* c = connection.get();
        xcb_damage_destroy(c, damage);
        selectEvents(c, connection.root(), 0);
        for (const auto& entry : windows)
            selectEvents(c, entry.first, 0);
        xcb_flush(c);
    }

    RepaintWatch(const RepaintWatch&) = delete;
    RepaintWatch& operator=(const RepaintWatch&) = delete;

    // Takes in every event already received; true when the stack may have changed.
    bool takeEvents() {
        bool stackChanged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection.get())) {
            stackChanged = take(event) || stackChanged;
            std::free(event);
        }
        return stackChanged;
    }

    bool repainted() const { return unpainted.isEmpty(); }

private:
    bool take(const xcb_generic_event_t* event) {
        const int type = event->response_type & 0x7f;
        if (type == damageEvent) {
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            unpainted -=
                QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
            return false;
        }
        switch (type) {
        case XCB_EXPOSE: {
            const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
            const auto window = windows.find(expose->window);
            if (window != windows.end())
                unpainted |= QRect(window->second + QPoint(expose->x, expose->y),
                                   QSize(expose->width, expose->height)) &
                             rect;
            return false;
        }
        case XCB_CONFIGURE_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_REPARENT_NOTIFY:
            return true;
        default:
            // Errors of our requests to windows that went away among them: nothing to do.
            return false;
        }
    }

    const XcbConnection& connection;
    QRect rect;
    int damageEvent;
    std::unordered_map<xcb_window_t, QPoint> windows;
    xcb_damage_damage_t damage = 0;
    QRegion unpainted;
};

bool waitForEvents(xcb_connection_t* c, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return false;
    pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
    return ::poll(&descriptor, 1, int(left)) >= 0 || errno == EINTR;
}

} // namespace

std::optional<QImage> readRaised(const XcbConnection& connection, const TopLevel& top,
                                 xcb_window_t client, const QRect& rect) {
    xcb_connection_t* c = connection.get();
    const std::optional<QRegion> covered = coveredPart(connection, top.id, rect);
    if (!covered || covered->isEmpty() || !hasDamage(c))
        return std::nullopt;
    // Watching starts before the raise, so that none of its events is missed.
    RepaintWatch watch(connection, client, rect);
    const Raise raise(connection, top.id, client);
    const Clock::time_point deadline = Clock::now() + longestWait;
    bool onTop = false;
    bool stackChanged = true;
    for (;;) {
        stackChanged = watch.takeEvents() || stackChanged;
        if (xcb_connection_has_error(c))
            return std::nullopt;
        if (stackChanged) {
            stackChanged = false;
            const std::optional<QRegion> stillCovered = coveredPart(connection, top.id, rect);
            if (!stillCovered)
                return std::nullopt;
            onTop = stillCovered->isEmpty();
            // The round trip brought in the events the server sent before answering, the
            // exposures that the raise caused among them: take them before judging.
            if (Clock::now() < deadline)
                continue;
        }
        if (onTop && watch.repainted())
            break;
        if (!waitForEvents(c, deadline)) {
            // A client that leaves some of its window to the background the server paints
            // never draws there: on top is then enough.
            if (onTop)
                break;
            return std::nullopt;
        }
    }
    QString error;
    return readRootImage(connection, rect, false, error);
}
