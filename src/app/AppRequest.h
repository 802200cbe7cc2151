// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QStringList>

// The four ways of taking a screenshot, as the tray menu, the hot keys and the command line name
// them.
enum class CaptureKind { area, window, fullScreen, delayed };

// What a launch asks of the running app: start (or nothing more when it already runs), take a
// screenshot, open image files for editing, or start at login: like start, but a first start
// shows no window, and a running app is left as it is.
struct AppRequest {
    enum class Action { start, capture, open, login };

    Action action = Action::start;
    CaptureKind capture = CaptureKind::area; // with Action::capture
    QStringList files;                       // with Action::open: absolute paths

    bool operator==(const AppRequest&) const = default;
};
