// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "app/AppRequest.h"

#include <QString>
#include <QStringList>

#include <variant>

// How a launch ends without reaching the app: help, version or an error, with what to print.
struct CommandLineExit {
    int status = 0;
    QString out; // for standard output
    QString err; // for standard error

    bool operator==(const CommandLineExit&) const = default;
};

using CommandLineResult = std::variant<AppRequest, CommandLineExit>;

// Reads the arguments that follow the program name. Relative file paths are made absolute
// against `currentDirectory`; nothing is looked up on disk.
CommandLineResult parseCommandLine(const QStringList& arguments, const QString& currentDirectory);

// The arguments that make a launch ask for this capture, as parseCommandLine reads them.
QStringList captureArguments(CaptureKind kind);

// The files of an open command split into those worth handing to the app and an error line for
// each of the others.
struct CheckedFiles {
    QStringList readable;
    QString errors; // for standard error
};

// A cheap look at each file, without decoding it: a readable regular file in a known image format
// whose stated size the app would decode. The app still reports a file that fails later.
CheckedFiles checkImageFiles(const QStringList& files);
