// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/HotKeys.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

// The combinations as passive key grabs on the root window of Qt's own X connection; the
// presses come back among Qt's events and are taken out by a native event filter.
class XcbHotKeys : public HotKeys, private QAbstractNativeEventFilter {
public:
    // The connection stays Qt's: it must outlive this object.
    XcbHotKeys(xcb_connection_t* connection, xcb_window_t root);
    ~XcbHotKeys() override;

    void registerHotKeys(std::vector<HotKeyCombination> combinations, Handler onPress) override;
    // The ids whose combination this client holds, in registration order.
    std::vector<std::uint32_t> grabbedIds() const;

    // On Qt's xcb platform only; null elsewhere.
    static std::unique_ptr<XcbHotKeys> forApplication();

    // The keycode of the key that carries `digit` (1 to 9) in the top row: the X servers of
    // Linux desktops number keys by their evdev code plus 8, whatever the layout.
    static xcb_keycode_t digitKeycode(int digit);

private:
    struct Grab {
        std::uint32_t id = 0;
        xcb_keycode_t keycode = 0;
        std::uint16_t modifiers = 0;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    std::uint16_t numLockMask() const;
    bool grab(const Grab& wanted, std::uint16_t numLock);

    xcb_connection_t* connection;
    xcb_window_t root;
    Handler handler;
    std::vector<Grab> grabs;
    std::uint16_t ignoredModifiers = XCB_MOD_MASK_LOCK;
    bool filtering = false;
};
