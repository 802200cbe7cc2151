// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The few parts of the freedesktop desktop entry format the autostart entry needs: reading the
// main group of a file and writing and reading back an Exec line.
namespace DesktopEntry {

// The keys of the [Desktop Entry] group, their string escapes undone. Nothing when the text is
// not a well-formed entry: not UTF-8, a NUL byte, a line that is neither a comment, a group nor
// a key, a key before the first group, or no [Desktop Entry] group at all.
std::optional<QHash<QString, QString>> parse(const QByteArray& text);

// True for the format's true value, as desktop launchers read it ("true", also "1").
bool isTrue(const QString& value);
// True for its false value ("false", also "0").
bool isFalse(const QString& value);

// The value escapes of string keys: backslash, newline, tab and carriage return.
QString escape(const QString& value);
QString unescape(const QString& value);

// The Exec value, escaped and ready to write, that runs `program` with no argument: the path in
// double quotes with ", `, $ and \ escaped and % doubled, so no character of it can end the
// quoted argument, start another or be read as a field code.
QString execValue(const QString& program);

// The arguments of an Exec value (escapes already undone), quoting undone and %% read as %.
// Other field codes are kept as written. Nothing for an unterminated quote.
std::optional<QStringList> splitExec(const QString& exec);

} // namespace DesktopEntry
