/*
 * Checks the target first, so that the common obstacles get a precise message, then hands the
 * bytes to QSaveFile, which replaces the target only at commit(). Both functions report through
 * the same optional: empty means success, a value is the message to show.
 */
#include "editor/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString describe(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

std::optional<QString> checkTarget(const QString& path) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("Le dossier « %1 » n'existe pas.").arg(folder.absoluteFilePath());
    if (target.isDir())
        return QStringLiteral("« %1 » est un dossier.").arg(target.fileName());
    // A missing file passes, having nothing to protect. The effective user id is tested, as that
    // is the identity the process writes with.
    if (target.exists() && ::euidaccess(QFile::encodeName(path).constData(), W_OK) != 0)
        return QStringLiteral("Le fichier « %1 » est protégé en écriture (%2).")
            .arg(target.fileName(), describe(errno));
    return std::nullopt;
}

} // namespace

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    if (std::optional<QString> problem = checkTarget(path))
        return problem;
    // QSaveFile creates its temporary file with O_EXCL beside the target, syncs it and renames.
    QSaveFile file(path);
    // With the fallback on, a folder that refuses new files would have the target itself opened
    // and truncated.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Impossible de créer le fichier dans « %1 » (%2).")
            .arg(QFileInfo(path).absolutePath(), file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Read before cancelWriting(), so the message describes the failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("L'écriture a échoué (%1).").arg(reason);
    }
    if (!file.commit())
        return QStringLiteral("L'écriture a échoué (%1).").arg(file.errorString());
    return std::nullopt;
}
