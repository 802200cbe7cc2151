// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/posix/FileDescriptor.h"
#include "platform/posix/LinkRule.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

// Why a regular file could not be read.
struct ReadFailure {
    enum class Why {
        cannotOpen,     // `error` says why
        link,           // refused by the link rule; `refusal` says why
        notRegularFile, // a folder, a pipe, a device or a socket
        tooLarge,       // larger than the reader's bound
        readFailed,     // `error` says why
        outOfMemory,    // no room for the bytes
    };
    Why why;
    int error = 0;
    std::optional<LinkRefusal> refusal;
};

// Reads whole regular files of a bounded size, opened without blocking: a FIFO or a device
// planted in a file's place would otherwise hang the reader or never end. A file larger than the
// bound is refused from its size before a byte is read, and one that grows past it meanwhile is
// refused when it does; room is made for the file's own size, never for the whole bound.
class RegularFileReader {
public:
    enum class Links {
        follow,  // as any reader of the file would
        ownOnly, // the link rule of LinkRule.h, for a file in a folder others may write to
    };

    static std::variant<RegularFileReader, ReadFailure> open(const QString& path, qint64 maxBytes,
                                                             Links links = Links::follow);

    // The size the file had when it was opened.
    qint64 size() const { return sizeAtOpen; }
    // Up to `count` bytes from the start of the file, without moving on; fewer when it is
    // shorter, none when the read fails.
    QByteArray head(qsizetype count) const;
    // The whole file, from its start.
    std::variant<QByteArray, ReadFailure> readAll() const;
    // The whole file mapped into memory, read-only and private to this process, where it lies in
    // memory already (tmpfs) and the file system keeps three quarters of its size free besides:
    // no copy, the pages staying the file's until the last holder of the result lets it go, also
    // after the file is deleted, and counting against that file system meanwhile. Nothing where
    // that does not hold or the mapping fails. Only for a file no other program changes: one that
    // shrinks while mapped makes reading its lost end crash the process.
    std::shared_ptr<const QByteArrayView> mapFromMemory() const;

private:
    RegularFileReader(FileDescriptor opened, qint64 size, qint64 bound);

    FileDescriptor file;
    qint64 sizeAtOpen;
    qint64 maxBytes;
};

// RegularFileReader::open followed by readAll.
std::variant<QByteArray, ReadFailure>
readRegularFile(const QString& path, qint64 maxBytes,
                RegularFileReader::Links links = RegularFileReader::Links::follow);

// The failure as a short French phrase for an alert, without a capital or a full stop.
QString describe(const ReadFailure& failure);
