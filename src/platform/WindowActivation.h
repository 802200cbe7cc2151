// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArrayView>

class QWindow;

// Bringing a window of ours to the front with the keyboard focus. Wayland compositors keep the
// focus where the user works unless the request carries an activation token (xdg-activation-v1)
// from what the user acted on: a launcher or terminal hands one to the program it starts
// (XDG_ACTIVATION_TOKEN), and a window that had the focus can ask for one.
namespace WindowActivation {

// The longest token taken from another process; tokens in use are a few dozen characters.
constexpr qsizetype maxTokenSize = 1024;

// Activation tokens and X11 startup ids are short printable ASCII: only those are passed on.
bool isToken(QByteArrayView token);

// Asks for `window`, already shown, to be brought to the front with the focus. On Wayland a
// non-empty `token` that passes isToken goes with the request, once; without one the compositor
// decides alone (it may only mark the window as asking for attention). Elsewhere the token is not
// needed and left out.
void activate(QWindow& window, QByteArrayView token);

} // namespace WindowActivation
