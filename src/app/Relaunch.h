// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>
#include <QStringList>

// How the app starts itself again: a shell that waits one second, long enough for this process
// to have quit and freed the single-instance lock, then replaces itself with the executable.
struct RelaunchCommand {
    QString program;
    QStringList arguments;
};

// The executable's path travels as the shell's $0, never inside the script, so that no character
// of it is read as shell syntax.
RelaunchCommand relaunchCommand(const QString& executablePath);
