// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/PlatformLoader.h"

#include "platform/gnome/GnomeKeybindings.h"
#include "platform/null/GrantedCapturePermission.h"
#include "platform/null/NullShareServices.h"
#include "platform/null/NullSound.h"
#include "platform/portal/PortalFileChooser.h"
#include "platform/portal/PortalHotKeys.h"
#include "platform/portal/StoredCapturePermission.h"
#include "platform/wayland/KeyboardKeymap.h"
#include "platform/x11/XcbHotKeys.h"
#include "platform/xdg/XdgAutostart.h"
#include "platform/xdg/XdgShareServices.h"
#ifdef PM_HAVE_CANBERRA
#include "platform/canberra/CanberraSound.h"
#endif

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <optional>

namespace {

QString runningExecutable() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Qt can only name the executable once an application object exists, so before that the path
    // comes from Linux's own link to the running binary.
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// The base-directory rules: an empty or relative value is ignored and the default is used.
QString userConfigDir() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as an empty string, which is not absolute, so it takes the default
    // path as well.
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

QStringList systemConfigDirs() {
    QStringList folders;
    // Order is kept and unusable entries drop out: "/a:rel::/b" gives "/a" and "/b". The default
    // below applies only when nothing absolute remains.
    for (const QString& folder : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':'))
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    return folders;
}

// XDG_CURRENT_DESKTOP is a colon-separated list, such as "ubuntu:GNOME".
bool onGnome() {
    // Whole entries are compared, whatever their case: "ubuntu:gnome" matches, while
    // "GNOME-Classic" alone does not.
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
        .split(u':')
        .contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}

} // namespace

namespace PlatformLoader {

bool nullForced() {
    // Exact and case-sensitive. It is read at each call, but the functions that keep their choice
    // no longer notice a change once they have chosen.
    return qgetenv("PIXELMARQUE_PLATFORM") == QByteArrayLiteral("null");
}

std::shared_ptr<Sound> sound() {
    // The initialiser runs once even if several threads arrive together, and later callers share
    // the same object. The lambda spells out its return type because its branches build different
    // classes.
    static const std::shared_ptr<Sound> chosen = []() -> std::shared_ptr<Sound> {
#ifdef PM_HAVE_CANBERRA
        if (!nullForced() && CanberraSound::deviceAvailable())
            return std::make_shared<CanberraSound>();
#endif
        return std::make_shared<NullSound>();
    }();
    return chosen;
}

std::shared_ptr<ShareServices> shareServices() {
    static const std::shared_ptr<ShareServices> chosen = []() -> std::shared_ptr<ShareServices> {
        if (nullForced())
            return std::make_shared<NullShareServices>();
        return std::make_shared<XdgShareServices>();
    }();
    return chosen;
}

std::shared_ptr<LoginItem> loginItem() {
    // The null platform changes nothing here: the entry follows the XDG variables alone.
    return std::make_shared<XdgAutostart>(runningExecutable(), userConfigDir(), systemConfigDirs());
}

QString autostartFolder() {
    return userConfigDir() + QStringLiteral("/autostart");
}

std::shared_ptr<CapturePermission> capturePermission() {
    // Call this only after the QGuiApplication exists: before that the platform name is empty, and
    // "granted" would be kept for the whole process.
    static const std::shared_ptr<CapturePermission> chosen =
        []() -> std::shared_ptr<CapturePermission> {
        // On X11 the capture tool reads the screen itself, and asks no portal.
        if (!nullForced() && onGnome() &&
            QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            return std::make_shared<StoredCapturePermission>(QDBusConnection::sessionBus());
        return std::make_shared<GrantedCapturePermission>();
    }();
    return chosen;
}

std::shared_ptr<FileChooser> fileChooser() {
    // The outer optional tells whether a choice was made; the pointer inside may be null, which
    // means "decided: none".
    static std::optional<std::shared_ptr<FileChooser>> chosen;
    if (chosen)
        return *chosen;
    if (nullForced()) {
        // Stores a null pointer, so the next call stops at the first test instead of deciding
        // again.
        chosen.emplace();
        return nullptr;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    switch (PortalFileChooser::availability(bus)) {
    case PortalFileChooser::Availability::offered:
        chosen = std::make_shared<PortalFileChooser>(bus);
        break;
    case PortalFileChooser::Availability::absent:
        chosen.emplace();
        break;
    case PortalFileChooser::Availability::unknown:
        // Leaves the choice unset so the next dialog asks again, and returns here because
        // dereferencing the empty optional below would be undefined.
        return nullptr; // this once
    }
    return *chosen;
}

std::unique_ptr<HotKeys> hotKeys() {
    if (nullForced())
        return nullptr;
    // A null result means no X11 grabs, and the Wayland choices follow.
    if (std::unique_ptr<HotKeys> x11 = XcbHotKeys::forApplication())
        return x11;
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    // GNOME has no GlobalShortcuts portal before version 48, and binds keys to commands itself.
    if (onGnome())
        return std::make_unique<GnomeKeybindings>(
            runningExecutable(), userConfigDir() + QStringLiteral("/Pixelmarque/Pixelmarque.conf"));
    return std::make_unique<PortalHotKeys>(QDBusConnection::sessionBus(),
                                           KeyboardKeymap::ofSession());
}

} // namespace PlatformLoader
