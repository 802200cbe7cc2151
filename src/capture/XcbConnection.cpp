// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/XcbConnection.h"

// Opens the connection and finds the default screen once, in the constructor, for the queries that
// follow. The screen is set last, so after an early return it stays null, which marks the object
// invalid even if a connection exists. The atom and compositor queries use the connection
// unchecked, so call them only on a valid object.
XcbConnection::XcbConnection() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        error = QStringLiteral("aucun écran : la variable DISPLAY n'est pas définie.");
        return;
    }
    int screenNumber = 0;
    connection = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        error = QStringLiteral("impossible de joindre le serveur X « %1 ».")
                    .arg(QString::fromLocal8Bit(display));
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Stops early if the list runs out: with screenNumber 1 and a single screen, one step leaves
    // rem at 0 and the test below fails.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        error = QStringLiteral("le serveur X « %1 » n'a pas d'écran numéro %2.")
                    .arg(QString::fromLocal8Bit(display))
                    .arg(screenNumber);
        return;
    }
    screen = screens.data;
    number = screenNumber;
}

XcbConnection::~XcbConnection() {
    // xcb_connect returns an object to free even when it failed.
    if (connection)
        xcb_disconnect(connection);
}

bool XcbConnection::compositingManagerRuns() const {
    // Screen 0 gives "_NET_WM_CM_S0".
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(number);
    XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atoms({selection})[0]), nullptr));
    // A failed request counts as no manager.
    return owner && owner->owner != XCB_NONE;
}

std::vector<xcb_atom_t> XcbConnection::atoms(const QByteArrayList& names) const {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(std::size_t(names.size()));
    // Sends every request before reading a reply; waiting here would cost a round trip per name.
    for (const QByteArray& name : names)
        cookies.push_back(xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()));
    std::vector<xcb_atom_t> result;
    result.reserve(cookies.size());
    for (xcb_intern_atom_cookie_t cookie : cookies) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        // A failure still fills its slot, keeping results aligned with names.
        result.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return result;
}
