// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>
#include <QStringList>

#include <variant>

// What the command line asks of the capture tool.
struct CaptureOptions {
    bool interactive = false;    // -i: the user picks an area or a window
    bool windowMode = false;     // -W: the picking starts in window mode; implies -i
    bool mainScreenOnly = false; // -m: the primary screen only
    bool silent = false;         // -x: accepted for compatibility; the tool never plays a sound
    double delaySeconds = 0;     // -T seconds: wait before grabbing
    QString outputPath;          // the last argument
};

// Reads the arguments that follow the program name, in the manner of getopt: single-letter
// flags that may be grouped (-ix), -T with its value attached (-T5) or separate (-T 5), "--"
// to end the options, and options only before the output path, which must be the one and only
// other argument. Returns the options, or a one-line French description of what is wrong.
std::variant<CaptureOptions, QString> parseCaptureArguments(const QStringList& arguments);
