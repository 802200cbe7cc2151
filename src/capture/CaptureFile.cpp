#include "capture/CaptureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString describe(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Problems with what already sits at the target itself.
std::optional<QString> checkExisting(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        return QStringLiteral("impossible d'examiner « %1 » (%2).").arg(path, describe(errno));
    }
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("« %1 » est un lien symbolique : la capture n'y est pas écrite.")
            .arg(path);
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("« %1 » est un dossier.").arg(path);
    // Renaming over a device or a socket would replace it, not write into it.
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("« %1 » n'est pas un fichier ordinaire.").arg(path);
    if (::euidaccess(native.constData(), W_OK) != 0)
        return QStringLiteral("le fichier « %1 » est protégé en écriture.").arg(path);
    return std::nullopt;
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

std::optional<QString> checkFolder(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0)
        return QStringLiteral("le dossier « %1 » est inaccessible (%2).")
            .arg(folder, describe(errno));
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("« %1 » n'est pas un dossier.").arg(folder);
    if (::euidaccess(native.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("le dossier « %1 » n'est pas accessible en écriture.").arg(folder);
    return std::nullopt;
}

// A name no one can guess or plant in advance, hidden beside the target. It does not repeat the
// target's name, which may already be as long as a name can be.
QString temporaryName(const QString& path) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = folderOf(path) + QStringLiteral("/.pixelmarque-screencapture-");
    for (int i = 0; i < 16; ++i)
        name += QLatin1Char(letters[QRandomGenerator::system()->bounded(62)]);
    return name;
}

int createExclusive(const QString& path) {
    return ::open(QFile::encodeName(path).constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

std::optional<QString> checkCaptureTarget(const QString& path) {
    if (std::optional<QString> problem = checkFolder(folderOf(path)))
        return problem;
    return checkExisting(path);
}

std::optional<QString> writeCaptureFile(const QString& path, const QByteArray& bytes) {
    // Checked again: the target may have changed while the user was selecting.
    if (std::optional<QString> problem = checkExisting(path))
        return problem;
    QString temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = temporaryName(path);
        fd = createExclusive(temporary);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return QStringLiteral("impossible de créer un fichier dans « %1 » (%2).")
            .arg(folderOf(path), describe(errno));
    const QByteArray native = QFile::encodeName(temporary);
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(native.constData());
        return QStringLiteral("l'écriture de « %1 » a échoué (%2).").arg(path, describe(error));
    }
    // A link planted at the target since the check is replaced, never followed.
    if (::rename(native.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(native.constData());
        return QStringLiteral("impossible de remplacer « %1 » (%2).").arg(path, describe(error));
    }
    return std::nullopt;
}
