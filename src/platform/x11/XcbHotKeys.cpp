// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/x11/XcbHotKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr xcb_keysym_t numLockKeysym = 0xff7f;
// Every modifier a combination is told apart by. Lock and Num Lock are masked out of presses;
// Mod5 (AltGr on most layouts) is left alone so that AltGr+Ctrl+Shift+2 stays the layout's.
constexpr std::uint16_t combinationMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

template <typename Reply> struct FreeReply {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

// The keycodes that produce Num Lock in the current keyboard mapping.
std::vector<xcb_keycode_t> numLockKeycodes(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    ReplyPtr<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, std::uint8_t(count)),
        nullptr));
    std::vector<xcb_keycode_t> found;
    if (!reply || reply->keysyms_per_keycode == 0)
        return found;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    for (int i = 0; i < length; ++i) {
        if (keysyms[i] == numLockKeysym)
            found.push_back(xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode));
    }
    return found;
}

} // namespace

XcbHotKeys::XcbHotKeys(xcb_connection_t* xcb, xcb_window_t rootWindow)
    : connection(xcb)
    , root(rootWindow) {}

XcbHotKeys::~XcbHotKeys() {
    if (filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const Grab& held : grabs) {
        for (std::uint16_t extra : {0, 1, 2, 3}) {
            const std::uint16_t lock = (extra & 1) ? XCB_MOD_MASK_LOCK : 0;
            const std::uint16_t num = (extra & 2) ? (ignoredModifiers & ~XCB_MOD_MASK_LOCK) : 0;
            xcb_ungrab_key(connection, held.keycode, root, held.modifiers | lock | num);
        }
    }
    xcb_flush(connection);
}

std::unique_ptr<XcbHotKeys> XcbHotKeys::forApplication() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return nullptr;
    return std::make_unique<XcbHotKeys>(connection, screen->root);
}

xcb_keycode_t XcbHotKeys::digitKeycode(int digit) {
    // evdev KEY_1 is 2, so the digits 1 to 9 are keycodes 10 to 18.
    return xcb_keycode_t(9 + digit);
}

std::uint16_t XcbHotKeys::numLockMask() const {
    const std::vector<xcb_keycode_t> numLock = numLockKeycodes(connection);
    if (numLock.empty())
        return 0;
    ReplyPtr<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply)
        return 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            if (keycode != 0 && std::find(numLock.begin(), numLock.end(), keycode) != numLock.end())
                return std::uint16_t(1u << modifier);
        }
    }
    return 0;
}

void XcbHotKeys::registerHotKeys(std::vector<HotKeyCombination> combinations, Handler onPress) {
    handler = std::move(onPress);
    const std::uint16_t numLock = numLockMask();
    ignoredModifiers = XCB_MOD_MASK_LOCK | numLock;
    for (const HotKeyCombination& combination : combinations) {
        Grab wanted{combination.id, digitKeycode(combination.digit),
                    std::uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT |
                                  (combination.alt ? XCB_MOD_MASK_1 : 0))};
        if (grab(wanted, numLock))
            grabs.push_back(wanted);
    }
    if (!filtering) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering = true;
    }
}

// Grabs the combination with and without Caps Lock and Num Lock, all or nothing. The checked
// requests bring a refusal (BadAccess: another client grabbed it first) back here as a reply,
// so it never reaches an error handler and the connection goes on as before.
bool XcbHotKeys::grab(const Grab& wanted, std::uint16_t numLock) {
    std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (numLock != 0)
        variants.insert(variants.end(), {numLock, std::uint16_t(numLock | XCB_MOD_MASK_LOCK)});
    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint16_t extra : variants) {
        cookies.push_back(xcb_grab_key_checked(connection, 1, root, wanted.modifiers | extra,
                                               wanted.keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    }
    bool all = true;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            all = false;
            std::free(error);
        }
    }
    if (!all) {
        // Half a combination would work or not depending on Num Lock: give back what we got.
        // Ungrabbing a variant held by someone else does nothing to theirs.
        for (std::uint16_t extra : variants)
            xcb_ungrab_key(connection, wanted.keycode, root, wanted.modifiers | extra);
        xcb_flush(connection);
    }
    return all;
}

std::vector<std::uint32_t> XcbHotKeys::grabbedIds() const {
    std::vector<std::uint32_t> ids;
    for (const Grab& held : grabs)
        ids.push_back(held.id);
    return ids;
}

bool XcbHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    if (press->event != root)
        return false;
    const std::uint16_t modifiers = press->state & combinationMask & ~ignoredModifiers;
    for (const Grab& held : grabs) {
        if (held.keycode == press->detail && held.modifiers == modifiers) {
            if (handler)
                handler(held.id);
            return true;
        }
    }
    return false;
}
