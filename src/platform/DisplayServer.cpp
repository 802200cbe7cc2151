// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/DisplayServer.h"

#include "platform/x11/XcbWindowState.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

void DisplayServer::sync() {
    if (xcb_connection_t* connection = qtConnection())
        XcbWindowState::roundTrip(connection);
}

bool DisplayServer::windowWithdrawn(const QWindow& window) {
    xcb_connection_t* connection = qtConnection();
    if (!connection)
        return true;
    // A window never shown has no native window: nothing of it was ever on the screen.
    if (!window.handle()) {
        XcbWindowState::roundTrip(connection);
        return true;
    }
    return XcbWindowState::withdrawn(connection, xcb_window_t(window.winId()));
}
