// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/posix/LinkRule.h"

#include "platform/posix/SystemCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the kernel allows in one path walk (MAXSYMLINKS).
constexpr int maxLinks = 40;

std::optional<QString> readLink(const QString& link) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t size =
        ::readlink(QFile::encodeName(link).constData(), target.data(), size_t(target.size()));
    // readlink cuts a long target without an error, so a full buffer counts as failure: with a
    // PATH_MAX of 4096, 4095 bytes pass and 4096 do not.
    if (size < 0 || size >= target.size())
        return std::nullopt;
    target.truncate(size);
    return QFile::decodeName(target);
}

} // namespace

std::variant<QString, LinkRefusal> followOwnLinks(const QString& path) {
    using Why = LinkRefusal::Why;
    QString current = path;
    QString lastLink;
    // The extra round looks at what the last allowed link names: after 40 links, round 40 (counted
    // from 0) can still return the file, while a 41st link ends the loop.
    for (int links = 0; links <= maxLinks; ++links) {
        struct stat status {};
        if (::lstat(QFile::encodeName(current).constData(), &status) != 0) {
            if (lastLink.isEmpty())
                return current; // no link at all: a new file, or the caller's own error
            if (errno == ENOENT)
                return LinkRefusal{Why::dangling, lastLink};
            return LinkRefusal{Why::unreadable, lastLink, errno};
        }
        if (!S_ISLNK(status.st_mode)) {
            // The type matters only once a link was followed; a folder given directly is returned
            // for the caller to deal with.
            if (!lastLink.isEmpty() && !S_ISREG(status.st_mode))
                return LinkRefusal{Why::notRegularFile, lastLink};
            return current;
        }
        // Checked for each link in the chain before its target is read, so one foreign link stops
        // the walk even after several of the user's own.
        if (status.st_uid != ::geteuid())
            return LinkRefusal{Why::foreignOwner, current};
        const std::optional<QString> target = readLink(current);
        if (!target)
            return LinkRefusal{Why::unreadable, current, errno};
        lastLink = current;
        // A relative target counts from the link's folder, not the working directory:
        // /home/u/a.png naming ../b.png gives /home/u/../b.png, whose dots the next lstat
        // resolves.
        current = QDir::isAbsolutePath(*target)
                      ? *target
                      : QFileInfo(current).absolutePath() + QLatin1Char('/') + *target;
    }
    return LinkRefusal{Why::unreadable, lastLink, ELOOP};
}

QString describe(const LinkRefusal& refusal) {
    using Why = LinkRefusal::Why;
    switch (refusal.why) {
    case Why::foreignOwner:
        return QStringLiteral("« %1 » est un lien symbolique qui appartient à un autre "
                              "utilisateur : il n'est pas suivi")
            .arg(refusal.link);
    case Why::dangling:
        return QStringLiteral("« %1 » est un lien symbolique vers un fichier qui n'existe pas")
            .arg(refusal.link);
    case Why::notRegularFile:
        return QStringLiteral("« %1 » est un lien symbolique vers autre chose qu'un fichier")
            .arg(refusal.link);
    case Why::unreadable:
        break;
    }
    // Both values go in through one arg call, so a "%2" inside the link's own name is not replaced
    // by the error text.
    return QStringLiteral("le lien symbolique « %1 » est illisible (%2)")
        .arg(refusal.link, SystemCalls::describe(refusal.error));
}
