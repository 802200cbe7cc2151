// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/posix/AtomicFileWriter.h"

#include "platform/posix/FileDescriptor.h"
#include "platform/posix/SystemCalls.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A name no one can guess or plant in advance. It does not repeat the target's name, which may
// already be as long as a name can be.
QString temporaryName(const QString& folder, const QString& prefix) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = folder + QLatin1Char('/') + prefix;
    for (int i = 0; i < 16; ++i)
        name += QLatin1Char(letters[QRandomGenerator::system()->bounded(62)]);
    return name;
}

// The permission bits of the regular file at `path`, not following a link.
std::optional<mode_t> existingMode(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return status.st_mode & 0777;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(QString path)
    : target(std::move(path)) {}

std::optional<AtomicFileWriter::Failure> AtomicFileWriter::write(QByteArrayView bytes) const {
    return write(std::span(&bytes, 1));
}

std::optional<AtomicFileWriter::Failure>
AtomicFileWriter::write(std::span<const QByteArrayView> pieces) const {
    using Step = Failure::Step;
    std::variant<QString, LinkRefusal> followed = followOwnLinks(target);
    if (auto* refusal = std::get_if<LinkRefusal>(&followed))
        return Failure{Step::link, 0, std::move(*refusal)};
    const QString replaced = std::get<QString>(std::move(followed));
    // 0666 lets the kernel apply the umask to a new file; an explicit or inherited mode is set
    // with fchmod below, which the umask does not touch.
    const std::optional<mode_t> bits = mode ? mode : existingMode(replaced);
    QString temporary;
    FileDescriptor file;
    for (int attempt = 0; !file.isOpen() && attempt < 8; ++attempt) {
        temporary = temporaryName(QFileInfo(replaced).absolutePath(), temporaryPrefix);
        file.reset(::open(QFile::encodeName(temporary).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          bits ? *bits & 0600 : 0666));
        if (!file.isOpen() && errno != EEXIST)
            break;
    }
    if (!file.isOpen())
        return Failure{Step::create, errno, {}};
    const QByteArray native = QFile::encodeName(temporary);
    int error = 0;
    for (const QByteArrayView& piece : pieces) {
        if (error == 0)
            error = SystemCalls::writeAll(file.get(), piece);
    }
    if (error == 0 && bits && ::fchmod(file.get(), *bits) != 0)
        error = errno;
    if (error == 0 && flushedToDisk && ::fsync(file.get()) != 0)
        error = errno;
    if (!file.close() && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(native.constData());
        return Failure{Step::write, error, {}};
    }
    if (beforeReplace)
        error = beforeReplace();
    if (error == 0 && ::rename(native.constData(), QFile::encodeName(replaced).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(native.constData());
        return Failure{Step::replace, error, {}};
    }
    return std::nullopt;
}
