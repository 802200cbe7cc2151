/*
 * Holds the fixed table of key combinations and picks the back-end that can grab them. The null
 * platform gets none, X11 is tried next, and the portal serves only a Wayland session.
 */
#include "platform/HotKeys.h"

#include "platform/PlatformChoice.h"
#include "platform/portal/PortalHotKeys.h"
#include "platform/x11/XcbHotKeys.h"

#include <QDBusConnection>
#include <QGuiApplication>

const std::vector<HotKeyCombination>& hotKeyCombinations() {
    // Ids are independent of digits: pressing Ctrl+Shift+2 reports id 1, and Ctrl+Shift+1 reports
    // id 2.
    static const std::vector<HotKeyCombination> combinations{
        {1, 2, false, QStringLiteral("area"), QStringLiteral("CTRL+SHIFT+2"),
         QStringLiteral("Capturer une zone")},
        {2, 1, false, QStringLiteral("full-screen"), QStringLiteral("CTRL+SHIFT+1"),
         QStringLiteral("Capturer l'écran")},
        {3, 3, true, QStringLiteral("window"), QStringLiteral("CTRL+SHIFT+ALT+3"),
         QStringLiteral("Capturer une fenêtre")},
    };
    return combinations;
}

std::unique_ptr<HotKeys> HotKeys::system() {
    if (nullPlatformForced())
        return nullptr;
    if (std::unique_ptr<HotKeys> x11 = XcbHotKeys::forApplication())
        return x11;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::make_unique<PortalHotKeys>(QDBusConnection::sessionBus());
    return nullptr;
}
