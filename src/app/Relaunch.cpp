// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/Relaunch.h"

RelaunchCommand relaunchCommand(const QString& executablePath) {
    return {QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("sleep 1; exec \"$0\""), executablePath}};
}
