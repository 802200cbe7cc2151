// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/posix/FileDescriptor.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>

// Why `path` cannot receive a capture, found before anything is grabbed so that the user does
// not select an area for nothing: a folder that is missing or not writable, a target that is a
// folder, a device or another non-regular file, a symbolic link (never written through), or a
// write-protected file. A one-line French message, or nothing when the path looks usable.
std::optional<QString> checkCaptureTarget(const QString& path);

// Writes the capture so that the app never sees half a file: the pieces, one after the other, go
// to a new file of a random name beside the target, created exclusively and without following
// links, readable by this user only; they are flushed to disk when `flushed` says so, and the
// file is renamed over the target. A failure leaves neither the new file nor any change at the
// target. Nothing on success, otherwise a one-line French message.
std::optional<QString> writeCaptureFile(const QString& path,
                                        std::span<const QByteArrayView> pieces, bool flushed);

// A capture file made before the screens are read, so that the X server can write the pixels
// straight into it: an unnamed file (O_TMPFILE) in the target's folder, readable by this user
// only, given its name once complete, so that the app never sees half a file and a tool that
// dies leaves nothing behind.
class UnnamedCaptureFile {
public:
    // Not open where the folder's file system makes no unnamed files.
    explicit UnnamedCaptureFile(const QString& path);

    bool isOpen() const { return file.isOpen(); }
    int descriptor() const { return file.get(); }

    // Writes `head` at the start of the file and links the file at the target. Nothing on
    // success; otherwise the file stays unnamed and the error says why (EEXIST where the target
    // exists, which this never replaces: the caller then writes it the usual way).
    std::optional<int> name(QByteArrayView head);

private:
    QString target;
    FileDescriptor file;
};
