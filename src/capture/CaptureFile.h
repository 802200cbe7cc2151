// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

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
