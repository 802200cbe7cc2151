// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/CapturePermission.h"
#include "platform/FileChooser.h"
#include "platform/HotKeys.h"
#include "platform/LoginItem.h"
#include "platform/ShareServices.h"
#include "platform/Sound.h"

#include <QString>

#include <memory>

// The one place that picks the back-ends for this machine: X11, the Wayland portals, the XDG
// services, libcanberra, or the null ones. PIXELMARQUE_PLATFORM=null forces the null back-ends,
// which the tests use to run without sound devices or desktop services. The interfaces know
// nothing of their implementations; only this file names them.
namespace PlatformLoader {

// True when the environment asks for the null back-ends.
bool nullForced();

// libcanberra when it was built in and a sound device exists, otherwise silence. Chosen once.
std::shared_ptr<Sound> sound();

// The freedesktop services found on the session bus and path; with the null platform only the
// services that need no peer. Chosen once.
std::shared_ptr<ShareServices> shareServices();

// The XDG autostart entry of the running executable, read from the environment at each call so
// that a process that sets it up (a test) is followed.
std::shared_ptr<LoginItem> loginItem();
// The folder that entry goes in, by the same rule: for a user to be told where to look.
QString autostartFolder();

// On GNOME (Wayland), the answer the screenshot portal keeps in its permission store; granted
// elsewhere: X11 has no such permission. Chosen once; needs the QGuiApplication.
std::shared_ptr<CapturePermission> capturePermission();

// The desktop's own file dialogs through the FileChooser portal, where the session bus has a
// portal that offers it; otherwise none (also with the null platform), and the toolkit's own
// dialog serves. The bus is asked at the first call, when the first dialog opens, and the
// choice kept for the process once the portal has answered either way.
std::shared_ptr<FileChooser> fileChooser();

// X11's key grabs; on Wayland, GNOME's custom keybindings where XDG_CURRENT_DESKTOP names GNOME,
// the GlobalShortcuts portal elsewhere; or nothing (on other platforms, or with the null
// platform). Needs the QGuiApplication.
std::unique_ptr<HotKeys> hotKeys();

} // namespace PlatformLoader
