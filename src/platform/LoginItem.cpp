#include "platform/LoginItem.h"
#include "platform/xdg/XdgAutostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

QString runningExecutable() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// The base-directory rules: an empty or relative value is ignored and the default is used.
QString userConfigDir() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

QStringList systemConfigDirs() {
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':'))
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    return folders;
}

} // namespace

// Read from the environment at each call, so a process that sets it up (a test) is followed.
std::shared_ptr<LoginItem> LoginItem::system() {
    return std::make_shared<XdgAutostart>(runningExecutable(), userConfigDir(), systemConfigDirs());
}
