#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a whole regular file of at most `maxBytes`, opened without blocking: a FIFO or a device
// planted in a file's place would otherwise hang the reader or never end. Nothing when the path
// cannot be opened, is no regular file, is or grows larger than `maxBytes`, or a read fails.
// Links are followed, as any reader of the file would.
std::optional<QByteArray> readRegularFile(const QString& path, qsizetype maxBytes);
