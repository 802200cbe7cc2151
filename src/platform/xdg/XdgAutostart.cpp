// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/xdg/XdgAutostart.h"
#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/RegularFileReader.h"
#include "platform/xdg/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString entryName = QStringLiteral("org.pixelmarque.Pixelmarque.desktop");
// Far above any real entry. Anything bigger is not one and is not worth reading whole.
constexpr qsizetype maxEntrySize = 64 * 1024;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Present in any form, a dangling link included: whatever sits there shadows the entries below.
bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0;
}

std::optional<QHash<QString, QString>> loadEntry(const QString& path) {
    const std::variant<QByteArray, ReadFailure> bytes = readRegularFile(path, maxEntrySize);
    if (const auto* entry = std::get_if<QByteArray>(&bytes))
        return DesktopEntry::parse(*entry);
    return std::nullopt;
}

bool startsApp(const QString& path) {
    const auto keys = loadEntry(path);
    return keys && !DesktopEntry::isTrue(keys->value(QStringLiteral("Hidden"))) &&
           !DesktopEntry::isFalse(keys->value(QStringLiteral("X-GNOME-Autostart-enabled")));
}

// The system's descriptions are in English; the alert that shows this one is in French.
QString failure(int error, const QString& folder, const QString& file) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("le dossier « %1 » n'est pas accessible en écriture").arg(folder);
    case EROFS:
        return QStringLiteral("le dossier « %1 » est en lecture seule").arg(folder);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("il ne reste plus de place pour écrire « %1 »").arg(file);
    case ENOTDIR:
        return QStringLiteral("« %1 » n'est pas un dossier").arg(folder);
    default:
        return QStringLiteral("erreur d'écriture de « %1 »").arg(file);
    }
}

// Creates `path` and the missing folders above it. The ones above are private, as the base
// directory rules ask of a configuration folder; the autostart folder itself is created with
// `mode`.
std::optional<QString> makeFolder(const QString& path, mode_t mode) {
    struct stat info {};
    if (::stat(native(path).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return std::nullopt;
        return QStringLiteral("« %1 » n'est pas un dossier").arg(path);
    }
    const QString parent = QFileInfo(path).path();
    if ((errno == ENOENT || errno == ENOTDIR) && parent != path)
        if (std::optional<QString> failed = makeFolder(parent, 0700))
            return failed;
    if (::mkdir(native(path).constData(), mode) == 0 || errno == EEXIST)
        return std::nullopt;
    return failure(errno, parent, path);
}

// A name beside `target` that holds nothing yet: an earlier copy is never overwritten.
QString freeBackupName(const QString& target) {
    QString name = target + QStringLiteral(".bak");
    for (int n = 1; exists(name); ++n)
        name = target + QStringLiteral(".bak.") + QString::number(n);
    return name;
}

std::optional<QString> unusableProgram(const QString& program) {
    if (!QDir::isAbsolutePath(program))
        return QStringLiteral("le chemin de l'application est inconnu");
    // A line break would end the Exec line and let the rest of the path add keys of its own.
    for (const QChar c : program)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("le chemin de l'application contient un caractère de contrôle");
    return std::nullopt;
}

} // namespace

XdgAutostart::XdgAutostart(QString executable, QString userConfigDir, QStringList systemConfigDirs)
    : program(std::move(executable))
    , userConfig(QDir::cleanPath(userConfigDir))
    , systemConfigs(std::move(systemConfigDirs)) {}

QString XdgAutostart::autostartFolder() const {
    return userConfig + QStringLiteral("/autostart");
}

QString XdgAutostart::userEntryPath() const {
    return autostartFolder() + u'/' + entryName;
}

bool XdgAutostart::isEnabled() const {
    if (exists(userEntryPath()))
        return startsApp(userEntryPath());
    return systemEntryStartsApp();
}

std::optional<QString> XdgAutostart::registerItem() {
    return replaceUserEntry(false);
}

std::optional<QString> XdgAutostart::unregisterItem() {
    // Removing our entry would let the system's start the app again: shadow that one instead.
    if (systemEntryStartsApp())
        return replaceUserEntry(true);
    const QString target = userEntryPath();
    if (!exists(target))
        return std::nullopt;
    const bool removed = isOurs(target) ? ::unlink(native(target).constData()) == 0
                                        : ::rename(native(target).constData(),
                                                   native(freeBackupName(target)).constData()) == 0;
    if (removed || errno == ENOENT)
        return std::nullopt;
    return failure(errno, autostartFolder(), target);
}

// Ours is a plain file we could have written: a link or anything that starts another program
// is the user's own doing.
bool XdgAutostart::isOurs(const QString& path) const {
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const auto keys = loadEntry(path);
    const auto arguments =
        keys ? DesktopEntry::splitExec(keys->value(QStringLiteral("Exec"))) : std::nullopt;
    if (!arguments || arguments->isEmpty())
        return false;
    const QString& started = arguments->constFirst();
    if (started == program)
        return true;
    const QString canonical =
        QDir::isAbsolutePath(started) ? QFileInfo(started).canonicalFilePath() : QString();
    return !canonical.isEmpty() && canonical == QFileInfo(program).canonicalFilePath();
}

bool XdgAutostart::systemEntryStartsApp() const {
    for (const QString& folder : systemConfigs) {
        const QString path = folder + QStringLiteral("/autostart/") + entryName;
        if (exists(path))
            return startsApp(path);
    }
    return false;
}

std::optional<QString> XdgAutostart::replaceUserEntry(bool hidden) const {
    if (std::optional<QString> failed = unusableProgram(program))
        return failed;
    const QString folder = autostartFolder();
    if (std::optional<QString> failed = makeFolder(folder, 0755))
        return failed;
    // The user's own link is written through, to the file it names, which is then the one
    // judged ours or kept aside.
    std::variant<QString, LinkRefusal> followed = followOwnLinks(userEntryPath());
    if (const auto* refusal = std::get_if<LinkRefusal>(&followed))
        return describe(*refusal);
    const QString target = std::get<QString>(std::move(followed));
    const bool keepAside = exists(target) && !isOurs(target);

    // Not named *.desktop, so a session starting meanwhile never reads a half-written entry.
    AtomicFileWriter writer(target);
    writer.setMode(0644);
    writer.setTemporaryPrefix(QStringLiteral(".") + entryName + QStringLiteral("."));
    // What we did not write is moved aside only once the new entry is complete, and put back
    // when the new one cannot take its place.
    QString backup;
    if (keepAside)
        writer.setBeforeReplace([&target, &backup] {
            const QString name = freeBackupName(target);
            if (::rename(native(target).constData(), native(name).constData()) != 0)
                return errno;
            backup = name;
            return 0;
        });
    const std::optional<AtomicFileWriter::Failure> failed =
        writer.write(entryText(hidden).toUtf8());
    if (!failed)
        return std::nullopt;
    if (!backup.isEmpty())
        ::rename(native(backup).constData(), native(target).constData());
    if (failed->refusal)
        return describe(*failed->refusal);
    return failure(failed->error, QFileInfo(target).absolutePath(), target);
}

QString XdgAutostart::entryText(bool hidden) const {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Pixelmarque\n"
                                  "Comment=Capturer l'écran et annoter la capture avant de la "
                                  "partager\n"
                                  "Icon=org.pixelmarque.Pixelmarque\n"
                                  "Exec=");
    // The app started with the session keeps its window (where it has one) out of sight.
    text += DesktopEntry::execValue(program);
    text += QStringLiteral(" --autostart\nTerminal=false\n");
    // The shadowing entry is off by both rules, for a desktop that reads only one of them.
    text += hidden ? QStringLiteral("Hidden=true\nX-GNOME-Autostart-enabled=false\n")
                   : QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text;
}
