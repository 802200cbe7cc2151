// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/CaptureFile.h"

#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/SystemCalls.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SystemCalls::describe;

// Problems with what already sits at the target, after the writer's link rule.
std::optional<QString> checkExisting(const QString& given) {
    // A refused link ends the check here. Otherwise the checks and messages below use the path
    // this returns, which may differ from `given`.
    std::variant<QString, LinkRefusal> followed = followOwnLinks(given);
    if (const auto* refusal = std::get_if<LinkRefusal>(&followed))
        return describe(*refusal) + QLatin1Char('.');
    const QString path = std::get<QString>(std::move(followed));
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    // lstat does not follow a link in the last component, so one still found here fails the
    // regular-file test below instead of being judged by what it points to.
    if (::lstat(native.constData(), &status) != 0) {
        // A missing target is the normal case for a new capture; any other error, such as EACCES,
        // is reported.
        if (errno == ENOENT)
            return std::nullopt;
        return QStringLiteral("impossible d'examiner « %1 » (%2).").arg(path, describe(errno));
    }
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("« %1 » est un dossier.").arg(path);
    // Renaming over a device or a socket would replace it, not write into it.
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("« %1 » n'est pas un fichier ordinaire.").arg(path);
    // A rename needs write permission on the folder only, so without this test a read-only file
    // would be replaced.
    if (!SystemCalls::mayAccess(path, W_OK))
        return QStringLiteral("le fichier « %1 » est protégé en écriture.").arg(path);
    return std::nullopt;
}

QString folderOf(const QString& path) {
    // Made absolute so that a bare "shot.png" yields the current directory rather than an empty
    // string.
    return QFileInfo(path).absolutePath();
}

std::optional<QString> checkFolder(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    struct stat status {};
    // Unlike the target, the folder may be reached through a symbolic link, which stat follows.
    if (::stat(native.constData(), &status) != 0)
        return QStringLiteral("le dossier « %1 » est inaccessible (%2).")
            .arg(folder, describe(errno));
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("« %1 » n'est pas un dossier.").arg(folder);
    // Adding an entry to a folder takes both write and search permission.
    if (!SystemCalls::mayAccess(folder, W_OK | X_OK))
        return QStringLiteral("le dossier « %1 » n'est pas accessible en écriture.").arg(folder);
    return std::nullopt;
}

} // namespace

std::optional<QString> checkCaptureTarget(const QString& path) {
    // The folder goes first: if it were missing, lstat in checkExisting would give ENOENT, which
    // passes there as a target yet to be created.
    if (std::optional<QString> problem = checkFolder(folderOf(path)))
        return problem;
    return checkExisting(path);
}

// O_TMPFILE takes the folder, not the file, so the target is kept for name(). Leaving out O_EXCL
// is what allows linking the file later.
UnnamedCaptureFile::UnnamedCaptureFile(const QString& path)
    : target(path)
    , file(::open(QFile::encodeName(folderOf(path)).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                  0600)) {}

std::optional<int> UnnamedCaptureFile::name(QByteArrayView head) {
    if (!isOpen())
        return EBADF;
    // Writing at offset 0 leaves bytes past the head as they are, so pixels already placed there
    // survive.
    const ssize_t written = ::pwrite(file.get(), head.data(), std::size_t(head.size()), 0);
    // A short write sets no errno, hence EIO. Returning before the link keeps an incomplete file
    // nameless.
    if (written != ssize_t(head.size()))
        return written < 0 ? errno : EIO;
    // The descriptor's name in /proc links the file without the privilege AT_EMPTY_PATH needs.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.get());
    // The /proc entry is itself a symbolic link; AT_SYMLINK_FOLLOW makes linkat link the open file
    // behind it.
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                 AT_SYMLINK_FOLLOW) != 0)
        return errno;
    return std::nullopt;
}

std::optional<QString> writeCaptureFile(const QString& path,
                                        std::span<const QByteArrayView> pieces, bool flushed) {
    // Checked again: the target may have changed while the user was selecting.
    if (std::optional<QString> problem = checkExisting(path))
        return problem;
    AtomicFileWriter writer(path);
    writer.setMode(0600);
    writer.setTemporaryPrefix(QStringLiteral(".pixelmarque-screencapture-"));
    writer.setFlushedToDisk(flushed);
    const std::optional<AtomicFileWriter::Failure> failure = writer.write(pieces);
    if (!failure)
        return std::nullopt;
    const QString reason = describe(failure->error);
    // Each step gets its own message; only the link step reads `refusal`, and a failed replace
    // falls out to the final return.
    switch (failure->step) {
    case AtomicFileWriter::Failure::Step::link:
        return describe(*failure->refusal) + QLatin1Char('.');
    case AtomicFileWriter::Failure::Step::create:
        return QStringLiteral("impossible de créer un fichier dans « %1 » (%2).")
            .arg(folderOf(path), reason);
    case AtomicFileWriter::Failure::Step::write:
        return QStringLiteral("l'écriture de « %1 » a échoué (%2).").arg(path, reason);
    case AtomicFileWriter::Failure::Step::replace:
        break;
    }
    return QStringLiteral("impossible de remplacer « %1 » (%2).").arg(path, reason);
}
