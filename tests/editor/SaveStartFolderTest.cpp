// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Where the save dialog opens, in a private home whose user-dirs.dirs, folders and setting each
// row makes up: the last save folder while it is one, the desktop folder, the pictures folder,
// home, and never the working folder. The desktop folder is the one xdg-user-dir names.
#include "editor/SaveStartFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString underHome(const QTemporaryDir& home, const QString& path) {
    QString expanded = path;
    expanded.replace(QLatin1Char('~'), home.path());
    return QDir::cleanPath(expanded);
}

// What xdg-user-dir, the freedesktop reader of user-dirs.dirs, says for a folder.
QString xdgUserDir(const char* which) {
    QProcess process;
    process.start(QStringLiteral("xdg-user-dir"), {QString::fromLatin1(which)});
    if (!process.waitForFinished(10000))
        return QStringLiteral("(xdg-user-dir did not answer)");
    return QDir::cleanPath(QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed());
}

} // namespace

class SaveStartFolderTest : public QObject {
    Q_OBJECT

private slots:
    void startFolder_data() {
        QTest::addColumn<QString>("userDirs");    // empty: no user-dirs.dirs
        QTest::addColumn<QStringList>("folders"); // "file:name" makes a file
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        const QString bureau = QStringLiteral("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
        const QString images = QStringLiteral("XDG_PICTURES_DIR=\"$HOME/Images\"\n");
        QTest::newRow("last save folder")
            << QString() << QStringList{"Desktop", "saves"} << "~/saves"
            << "~/saves";
        QTest::newRow("last save folder gone") << QString() << QStringList{"Desktop"} << "~/gone"
                                               << "~/Desktop";
        QTest::newRow("last save is a file")
            << QString() << QStringList{"Desktop", "file:notes"} << "~/notes"
            << "~/Desktop";
        // "saves" exists in the working folder too: a relative setting would open there.
        QTest::newRow("relative setting") << QString() << QStringList{"Desktop", "saves"} << "saves"
                                          << "~/Desktop";
        QTest::newRow("no setting, no user-dirs.dirs")
            << QString() << QStringList{"Desktop", "Pictures"} << QString() << "~/Desktop";
        QTest::newRow("desktop named by user-dirs.dirs")
            << bureau + images << QStringList{"Bureau", "Desktop", "Images"} << QString()
            << "~/Bureau";
        QTest::newRow("named desktop missing: pictures")
            << bureau + images << QStringList{"Desktop", "Images", "Pictures"} << QString()
            << "~/Images";
        QTest::newRow("named desktop and pictures missing: home")
            << bureau + images << QStringList{"Desktop", "Pictures"} << QString() << "~";
        QTest::newRow("no Desktop: Pictures")
            << QString() << QStringList{"Pictures"} << QString() << "~/Pictures";
        QTest::newRow("nothing: home") << QString() << QStringList{} << QString() << "~";
        QTest::newRow("setting gone, nothing: home") << QString() << QStringList{} << "~/gone"
                                                     << "~";
        // xdg-user-dirs turns a folder off by pointing it at home.
        QTest::newRow("desktop turned off") << QStringLiteral("XDG_DESKTOP_DIR=\"$HOME/\"\n")
                                            << QStringList{"Pictures"} << QString() << "~";
        QTest::newRow("absolute desktop path")
            << QStringLiteral("XDG_DESKTOP_DIR=\"~/elsewhere/Bureau\"\n")
            << QStringList{"Desktop", "elsewhere/Bureau"} << QString() << "~/elsewhere/Bureau";
    }
    void startFolder() {
        QFETCH(QString, userDirs);
        QFETCH(QStringList, folders);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        QTemporaryDir home;
        QTemporaryDir working;
        QVERIFY(home.isValid() && working.isValid());
        // The configuration folder is not ~/.config, so a reader that ignores the variable fails.
        const QString config = home.filePath(QStringLiteral("cfg"));
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        QVERIFY(QDir().mkpath(config));
        for (const QString& folder : folders) {
            if (folder.startsWith(QLatin1String("file:"))) {
                QFile file(home.filePath(folder.mid(5)));
                QVERIFY(file.open(QIODevice::WriteOnly));
            } else {
                QVERIFY(QDir(home.path()).mkpath(folder));
            }
        }
        if (!userDirs.isEmpty()) {
            QFile file(config + QStringLiteral("/user-dirs.dirs"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(underHome(home, userDirs).toUtf8());
        }
        QVERIFY(QDir(working.path()).mkpath(QStringLiteral("saves")));
        QVERIFY(QDir::setCurrent(working.path()));

        const QString chosen =
            saveStartFolder(setting.startsWith(u'~') ? underHome(home, setting) : setting);
        QCOMPARE(QDir::cleanPath(chosen), underHome(home, expected));
        QVERIFY(QDir(chosen).canonicalPath() != QDir(working.path()).canonicalPath());
        // Where the file names a desktop, it is the one the freedesktop tool reads.
        if (userDirs.contains(QLatin1String("XDG_DESKTOP_DIR")))
            QCOMPARE(
                QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
                xdgUserDir("DESKTOP"));
        QVERIFY(QDir::setCurrent(QDir::rootPath()));
    }
};

QTEST_GUILESS_MAIN(SaveStartFolderTest)
#include "SaveStartFolderTest.moc"
