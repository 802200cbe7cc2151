// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/posix/PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<QString> runtimeRoot() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return std::nullopt;
    const QString root = runtime + QStringLiteral("/pixelmarque");
    if (!ensurePrivateDirectory(root))
        return std::nullopt;
    return root;
}

// One mkdtemp folder per process: its name is unguessable and mkdtemp creates it 0700.
std::optional<QString> temporaryRoot() {
    static QString made;
    // Qt answers an empty path when $TMPDIR names nothing; never fall back to the root folder.
    const QString temporary = QDir::tempPath();
    if (made.isEmpty() && QDir::isAbsolutePath(temporary)) {
        QByteArray pattern = QFile::encodeName(temporary + QStringLiteral("/pixelmarque-XXXXXX"));
        if (::mkdtemp(pattern.data()))
            made = QFile::decodeName(pattern);
    }
    if (made.isEmpty() || !ensurePrivateDirectory(made))
        return std::nullopt;
    return made;
}

} // namespace

bool ensurePrivateDirectory(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::optional<QString> privateFolder(const QString& name) {
    std::optional<QString> root = runtimeRoot();
    if (!root)
        root = temporaryRoot();
    if (!root)
        return std::nullopt;
    const QString folder = *root + QLatin1Char('/') + name;
    if (!ensurePrivateDirectory(folder))
        return std::nullopt;
    return folder;
}
