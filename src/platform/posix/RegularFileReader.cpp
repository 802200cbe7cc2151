// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/posix/RegularFileReader.h"

#include "platform/posix/SystemCalls.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace {

using Why = ReadFailure::Why;

// Serves the causes that need at most an errno; a link refusal carries its own details, so open
// builds that failure itself.
ReadFailure failed(Why why, int error = 0) {
    return ReadFailure{why, error, {}};
}

} // namespace

// Private, so that a reader comes out of open: the descriptor is then open on a regular file that
// was no larger than the bound. head and readAll size their buffers from sizeAtOpen and rely on
// that.
RegularFileReader::RegularFileReader(FileDescriptor opened, qint64 size, qint64 bound)
    : file(std::move(opened))
    , sizeAtOpen(size)
    , maxBytes(bound) {}

std::variant<RegularFileReader, ReadFailure> RegularFileReader::open(const QString& path,
                                                                     qint64 maxBytes, Links links) {
    QString opened = path;
    // O_NONBLOCK makes the open of a FIFO without a writer return at once, so that the S_ISREG
    // check below gets to refuse it. O_NOCTTY keeps a terminal at the path from becoming our
    // controlling one.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::ownOnly) {
        std::variant<QString, LinkRefusal> followed = followOwnLinks(path);
        if (auto* refusal = std::get_if<LinkRefusal>(&followed))
            return ReadFailure{Why::link, 0, std::move(*refusal)};
        opened = std::get<QString>(std::move(followed));
        // A link put in the place of the end of the chain since is not followed.
        flags |= O_NOFOLLOW;
    }
    FileDescriptor file(::open(QFile::encodeName(opened).constData(), flags));
    if (!file.isOpen())
        return failed(Why::cannotOpen, errno);
    // The descriptor is examined, not the path: type and size then belong to the very file that
    // will be read, even if the path is given to another file meanwhile.
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return failed(Why::cannotOpen, errno);
    if (!S_ISREG(info.st_mode))
        return failed(Why::notRegularFile);
    // A file of exactly maxBytes still passes.
    if (info.st_size > maxBytes)
        return failed(Why::tooLarge);
    return RegularFileReader(std::move(file), info.st_size, maxBytes);
}

std::shared_ptr<const QByteArrayView> RegularFileReader::mapFromMemory() const {
    struct statfs kind {};
    struct statvfs room {};
    // An empty file is turned away first, since mmap fails on a length of zero.
    if (sizeAtOpen <= 0 || ::fstatfs(file.get(), &kind) != 0 || kind.f_type != TMPFS_MAGIC ||
        ::fstatvfs(file.get(), &room) != 0)
        return {};
    // The free room already leaves out the file, which stays held once it is deleted.
    const auto total = qint64(room.f_blocks) * qint64(room.f_frsize);
    const auto free = qint64(room.f_bavail) * qint64(room.f_frsize);
    // With 4000 MiB in total, 3000 MiB must be free: 2999 gives no mapping, and the caller has to
    // read the file instead.
    if (free < total / 4 * 3)
        return {};
    const auto length = std::size_t(sizeAtOpen);
    // MAP_POPULATE sets up the pages now rather than at the first touch of each. The mapping does
    // not depend on the descriptor, so the result may outlive this reader.
    void* address = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.get(), 0);
    if (address == MAP_FAILED)
        return {};
    auto* view = new QByteArrayView(static_cast<const char*>(address), qsizetype(length));
    // The view is only a heap-allocated pointer and length, so the deleter has two things to
    // release: the mapping first, while the view still holds its address, then the view.
    return std::shared_ptr<const QByteArrayView>(view, [length](const QByteArrayView* mapped) {
        ::munmap(const_cast<char*>(mapped->data()), length);
        delete mapped;
    });
}

QByteArray RegularFileReader::head(qsizetype count) const {
    QByteArray bytes(std::min<qint64>(count, sizeAtOpen), Qt::Uninitialized);
    qsizetype total = 0;
    while (total < bytes.size()) {
        // pread takes its offset from `total` and leaves the file position alone, so head and
        // readAll can be called in any order and repeatedly.
        const ssize_t got =
            ::pread(file.get(), bytes.data() + total, size_t(bytes.size() - total), total);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file got shorter since it was opened; what was read so far is kept.
        if (got <= 0)
            break;
        total += got;
    }
    bytes.truncate(total);
    return bytes;
}

std::variant<QByteArray, ReadFailure> RegularFileReader::readAll() const {
    try {
        // Room for what fstat saw and one byte more, which tells a file that grew since.
        QByteArray data(qsizetype(sizeAtOpen) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        for (;;) {
            const ssize_t count =
                ::pread(file.get(), data.data() + total, size_t(data.size() - total), total);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return failed(Why::readFailed, errno);
            if (count == 0)
                break;
            total += count;
            if (total > maxBytes)
                return failed(Why::tooLarge); // it grew past the bound since it was opened
            // A full buffer means the file grew. Opened at 100 bytes, it gets 101; if those fill
            // up, the buffer becomes 202, or 121 under a bound of 120. The cap of maxBytes + 1
            // leaves room for the one byte that proves the file too large, and the check above
            // returns before a buffer of that size could be full here, so pread is never asked for
            // zero bytes and mistaken for the end.
            if (total == data.size())
                data.resize(qsizetype(std::min<qint64>(data.size() * qint64(2), maxBytes + 1)));
        }
        data.truncate(total);
        return data;
    } catch (const std::bad_alloc&) {
        return failed(Why::outOfMemory);
    }
}

std::variant<QByteArray, ReadFailure> readRegularFile(const QString& path, qint64 maxBytes,
                                                      RegularFileReader::Links links) {
    std::variant<RegularFileReader, ReadFailure> reader =
        RegularFileReader::open(path, maxBytes, links);
    if (auto* failure = std::get_if<ReadFailure>(&reader))
        return std::move(*failure);
    return std::get<RegularFileReader>(reader).readAll();
}

QString describe(const ReadFailure& failure) {
    switch (failure.why) {
    case Why::cannotOpen:
    case Why::readFailed:
        return SystemCalls::describe(failure.error);
    case Why::link:
        return failure.refusal ? describe(*failure.refusal) : QString();
    case Why::notRegularFile:
        return QStringLiteral("ce n'est pas un fichier ordinaire");
    case Why::tooLarge:
        return QStringLiteral("fichier trop grand");
    case Why::outOfMemory:
        return SystemCalls::describe(ENOMEM);
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new cause lacks its phrase.
    return {};
}
