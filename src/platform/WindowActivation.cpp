// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/WindowActivation.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

constexpr char tokenVariable[] = "XDG_ACTIVATION_TOKEN";

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

bool WindowActivation::isToken(QByteArrayView token) {
    if (token.size() > maxTokenSize)
        return false;
    for (const char c : token) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

// Qt's Wayland plug-in (6.4) has no public call that takes a token: its xdg-shell integration
// reads XDG_ACTIVATION_TOKEN from the environment when a window asks to be activated, hands it
// to xdg_activation_v1.activate with that window's surface, and removes the variable. The token
// is put there for this one request only and never left behind, where the programs we start
// would inherit it.
void WindowActivation::activate(QWindow& window, QByteArrayView token) {
    const bool withToken = onWayland() && !token.isEmpty() && isToken(token);
    if (withToken)
        qputenv(tokenVariable, token.toByteArray());
    window.requestActivate();
    if (withToken)
        qunsetenv(tokenVariable);
}
