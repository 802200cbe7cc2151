// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/AppIcons.h"

#include "app/TrayIconEngine.h"

namespace {

const QString appIconName = QStringLiteral("org.pixelmarque.Pixelmarque");
const QString symbolicIconName = QStringLiteral("org.pixelmarque.Pixelmarque-symbolic");

} // namespace

QIcon AppIcons::application() {
    return QIcon::fromTheme(
        appIconName, QIcon(QStringLiteral(":/pixelmarque/app/icons/%1.svg").arg(appIconName)));
}

// An XEmbed tray never recolours an icon, whatever its mask flag says: the picture itself has to
// show on a black panel as on a white one. The mask flag stays for the hosts that go by it.
QIcon AppIcons::tray() {
    const QIcon picture(QStringLiteral(":/pixelmarque/app/icons/viewfinder.svg"));
    QIcon icon(new TrayIconEngine(picture, QIcon::hasThemeIcon(symbolicIconName) ? symbolicIconName
                                                                                 : QString()));
    icon.setIsMask(true);
    return icon;
}
