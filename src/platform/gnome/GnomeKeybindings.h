// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/HotKeys.h"

#include <QString>
#include <QStringList>

// GLib's type, named without its header so that users of this one need not see GLib.
using GSettingsSchemaSource = struct _GSettingsSchemaSource;

// The combinations as GNOME custom keybindings (the media-keys settings of
// gnome-settings-daemon, which runs their command at each press): one entry per combination at
// a path of ours, .../custom-keybindings/pixelmarque-<name>/, named with its description and
// running `<executable> <arguments>`. A press starts a new process of the app, which hands its
// request to the running one, so the press handler is never called.
//
// A combination that any GNOME keybinding already holds (the window manager's, the shell's,
// mutter's, the media keys' or another custom one) is left out without a word. Entries of ours
// found at a later start keep the binding and name they have (the user may have changed them in
// the settings) and get the command of the running executable. An entry once added and since
// removed from the list (the settings' remove button does that) is not added again. Nobody
// else's entry is ever changed. Where the settings' schemas are not installed, nothing happens.
class GnomeKeybindings : public HotKeys {
public:
    // `stateFile` is an INI file of the app's that remembers the entries once added. `schemas`
    // stands for the system's schemas (GLib's default source) when null; the settings are
    // written through GLib's default back-end (dconf, or as GSETTINGS_BACKEND says).
    GnomeKeybindings(QString executable, QString stateFile,
                     GSettingsSchemaSource* schemas = nullptr);
    ~GnomeKeybindings() override;
    GnomeKeybindings(const GnomeKeybindings&) = delete;
    GnomeKeybindings& operator=(const GnomeKeybindings&) = delete;

    void registerHotKeys(std::vector<HotKeyCombination> combinations, Handler onPress) override;

    // The path of the entry of one combination.
    static QString entryPath(const HotKeyCombination& combination);
    // A command line that GLib's shell rules, which gnome-settings-daemon splits it with, read
    // back as exactly `executable` followed by `arguments`, whatever characters they hold.
    static QString commandLine(const QString& executable, const QStringList& arguments);

private:
    QString executable;
    QString stateFile;
    GSettingsSchemaSource* schemas;
};
