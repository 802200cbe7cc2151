// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArrayList>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

// xcb hands out replies the caller must free().
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename Reply> using XcbReply = std::unique_ptr<Reply, XcbFree>;

// A connection of our own to the X server named by $DISPLAY, with its default screen.
class XcbConnection {
public:
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    // False when no X server could be reached; errorString() then says why, in French.
    bool isValid() const { return screen != nullptr; }
    QString errorString() const { return error; }

    xcb_connection_t* get() const { return connection; }
    xcb_screen_t* defaultScreen() const { return screen; }
    xcb_window_t root() const { return screen->root; }
    // The default screen's number, as in "_NET_WM_CM_S0".
    int screenNumber() const { return number; }

    // The atoms of `names`, in order, in one round trip; XCB_ATOM_NONE for any that failed.
    std::vector<xcb_atom_t> atoms(const QByteArrayList& names) const;
    // Whether a compositing manager runs on the default screen: one owns _NET_WM_CM_S<screen>.
    // It then draws every window itself, from pixmaps of its own.
    bool compositingManagerRuns() const;

private:
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    int number = 0;
    QString error;
};
