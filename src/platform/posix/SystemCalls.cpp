// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/posix/SystemCalls.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SystemCalls {

// Wraps system calls so that callers get a plain result, and turns errno values into phrases for
// the user. writeAll returns the errno itself, while mayAccess and tryLockExclusive leave it in
// errno, to be read before another call changes it. The functions keep no state of their own.
QString describe(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("plus de place sur le disque");
    case EDQUOT:
        return QStringLiteral("quota de disque dépassé");
    case EROFS:
        return QStringLiteral("disque en lecture seule");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case ENOENT:
        return QStringLiteral("fichier ou dossier introuvable");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return QStringLiteral("c'est un dossier");
    case EFBIG:
        return QStringLiteral("fichier trop grand");
    case ENAMETOOLONG:
        return QStringLiteral("nom trop long");
    case ELOOP:
        return QStringLiteral("trop de liens symboliques");
    case EIO:
        return QStringLiteral("erreur matérielle de lecture ou d'écriture");
    case ENOMEM:
        return QStringLiteral("mémoire insuffisante");
    default:
        // Rare enough that the system's own words, in whatever language it speaks, say more
        // than a vague French one would.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Empty input returns 0 without a write. After a failure, the bytes already written stay written
// and their count is not reported.
int writeAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO; // no progress and no reason: never loop forever
        // A short write moves on by what was taken: 4 of 10 bytes written leaves 6 for the next
        // round.
        data += written;
        left -= written;
    }
    return 0;
}

bool mayAccess(const QString& path, int mode) {
    return ::euidaccess(QFile::encodeName(path).constData(), mode) == 0;
}

// flock ties the lock to the open file description, so a second open of the same file conflicts
// even within this process, while a duplicated descriptor shares the lock.
bool tryLockExclusive(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// The kernel recorded these credentials when the connection was made. A failed query counts as
// another user.
bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

void returnFreeMemory() {
    ::malloc_trim(0);
}

} // namespace SystemCalls
