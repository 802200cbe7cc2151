// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/LoginItem.h"

#include <QStringList>

// The login item as an XDG autostart entry, org.pixelmarque.Pixelmarque.desktop, in the
// autostart folder of the user's configuration folder. An entry of that name in the user's
// folder shadows one in the system's folders, the first of which shadows the later ones.
//
// The file is only ever written by registerItem() and unregisterItem(), by writing beside it and
// renaming. An entry there that we did not write (another program's, or a broken one) is moved
// to a free "<name>.bak" first, so nothing the user wrote is lost silently.
class XdgAutostart : public LoginItem {
public:
    // `executable` is the absolute path the entry starts; `userConfigDir` stands for
    // $XDG_CONFIG_HOME, `systemConfigDirs` for $XDG_CONFIG_DIRS, most important first.
    XdgAutostart(QString executable, QString userConfigDir, QStringList systemConfigDirs);

    // True when the entry in effect is well formed, not Hidden and not disabled for GNOME.
    bool isEnabled() const override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    QString userEntryPath() const;

private:
    QString autostartFolder() const;
    bool isOurs(const QString& path) const;
    bool systemEntryStartsApp() const;
    std::optional<QString> makeAutostartFolder() const;
    std::optional<QString> replaceUserEntry(bool hidden) const;
    QString entryText(bool hidden) const;

    QString program;
    QString userConfig;
    QStringList systemConfigs;
};
