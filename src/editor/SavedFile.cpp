#include "editor/SavedFile.h"

#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/SystemCalls.h"

#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

std::optional<QString> checkTarget(const QString& path) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("Le dossier « %1 » n'existe pas.").arg(folder.absoluteFilePath());
    if (target.isDir())
        return QStringLiteral("« %1 » est un dossier.").arg(target.fileName());
    if (target.exists() && !SystemCalls::mayAccess(path, W_OK))
        return QStringLiteral("Le fichier « %1 » est protégé en écriture (%2).")
            .arg(target.fileName(), SystemCalls::describe(errno));
    return std::nullopt;
}

// The file a chain of links ends at, as a save has always written it; the path itself when it
// is no link or the chain does not end.
QString resolvedTarget(const QString& path) {
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

} // namespace

std::optional<QString> writeSavedFile(const QString& path, const QByteArray& bytes) {
    if (std::optional<QString> problem = checkTarget(path))
        return problem;
    const AtomicFileWriter writer(resolvedTarget(path));
    const std::optional<AtomicFileWriter::Failure> failure = writer.write(bytes);
    if (!failure)
        return std::nullopt;
    const QString reason = SystemCalls::describe(failure->error);
    if (failure->step == AtomicFileWriter::Failure::Step::create)
        return QStringLiteral("Impossible de créer le fichier dans « %1 » (%2).")
            .arg(writer.folder(), reason);
    return QStringLiteral("L'écriture a échoué (%1).").arg(reason);
}
