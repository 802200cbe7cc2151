// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/x11/XcbWindowState.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t withdrawnState = 0;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t wmStateAtom(xcb_connection_t* connection) {
    const char name[] = "WM_STATE";
    // Only if it exists: a server where no window manager ever ran has no such atom, and then
    // no window has the property either.
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

void XcbWindowState::roundTrip(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool XcbWindowState::withdrawn(xcb_connection_t* connection, xcb_window_t window) {
    // Interning is a round trip of its own.
    const xcb_atom_t atom = wmStateAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return true;
    // An error is taken here rather than left to Qt's event reader, which would print it.
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom, atom, 0, 1), &error));
    std::free(error);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return true;
    std::uint32_t state = 0;
    std::memcpy(&state, xcb_get_property_value(reply.get()), sizeof state);
    return state == withdrawnState;
}
