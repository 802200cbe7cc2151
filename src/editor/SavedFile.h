// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Saves a whole file through the one atomic writer (platform/posix/AtomicFileWriter.h): the
// bytes go to a new file beside the target, are flushed to disk, and the new file is renamed
// over the target, so a failed save never leaves a truncated file where the user's previous one
// was. The new file keeps the permissions of the one it replaces.
//
// A symbolic link at the target follows the writer's link rule: the user's own link to a regular
// file is followed and the file it names is replaced, the link staying a link; another user's
// link, or one to nothing, is refused. A target the user cannot write is refused even though its
// folder would let us replace it: a write-protected file stays protected.
//
// Returns nothing on success, otherwise a short French description of the failure.
std::optional<QString> writeSavedFile(const QString& path, const QByteArray& bytes);
