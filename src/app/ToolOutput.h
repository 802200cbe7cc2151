// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// One output channel of the capture tool, cut into lines as its bytes come. Only what the app
// acts on is kept, and never much of it, whatever the tool writes: the line being written, and
// the last complete line that was not blank, each cut at `lineLimit` bytes.
class ToolOutput {
public:
    static constexpr qsizetype lineLimit = 1024;

    // Adds the bytes read and returns the lines they completed, without their line feed.
    QByteArrayList add(const QByteArray& bytes);

    // The last line that was not blank, the one still being written if the tool ended in the
    // middle of it: the tool's reason for a failure. Without the tool's name before it, and with
    // spaces simplified; empty when the tool wrote nothing.
    QString reason() const;

private:
    QByteArray partial;
    QByteArray last;
};
