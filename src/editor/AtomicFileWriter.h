#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writes a whole file so that it is either complete or not there: the bytes go to a new file
// beside the target (created exclusively, never through a link someone left in its place), are
// flushed to disk, and the new file is renamed over the target. A failed write therefore never
// leaves a truncated file where the user's previous one was.
//
// A target the user cannot write is refused even though its folder would let us replace it: a
// write-protected file stays protected.
//
// Returns nothing on success, otherwise a short French description of the failure.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);
