// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// Sharing from the editor: the PNG written into a per-user private folder, the menu of services
// above the share button, and a folder that cannot be had.
#include "ExportTestSupport.h"
#include "platform/posix/PrivateFolder.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include <sys/stat.h>

// Shares an annotated image and checks the outcome on disk, in the menu and on the clipboard, then
// tries the cases where the usual folder cannot be used. The folder depends on XDG_RUNTIME_DIR and
// TMPDIR, which two of the tests redirect for the whole process and put back for those that
// follow. The last test calls privateFolder() directly, without an editor.
class EditorShareTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        useSandboxHome(home);
    }

    void shareWritesPrivateFileAndOffersServices() {
        int closes = 0;
        auto editor = annotatedEditor(&closes);
        // The second round must overwrite the first file, not add another; the count of one file
        // below depends on it.
        for (int round = 0; round < 2; ++round) {
            editor->shareImage();
            auto* menu = editor->window()->findChild<QMenu*>(QStringLiteral("shareMenu"));
            QVERIFY(menu);
            QTRY_VERIFY(menu->isVisible());
            // Above the share button.
            const auto* button =
                editor->window()->findChild<QPushButton*>(QStringLiteral("shareButton"));
            // Both sides are in screen coordinates. QRect::bottom() is top + height - 1, so a menu
            // at 100 with height 50 ends at 149, just above a button at 150.
            QVERIFY(menu->geometry().bottom() <= button->mapToGlobal(QPoint(0, 0)).y());
            QCOMPARE(menu->actions().size(), qsizetype(1));
            QCOMPARE(menu->actions().constFirst()->text(), QStringLiteral("Copier le fichier"));
            menu->actions().constFirst()->trigger();
        }
        const QString folder = home.filePath(QStringLiteral("run/pixelmarque/PixelmarqueShare"));
        const QString file =
            folder + QLatin1Char('/') + editor->defaultName() + QStringLiteral(".png");
        QCOMPARE(identify(file, "%m %w %h"), QStringLiteral("PNG 200 100"));
        QCOMPARE(dpi(file), 144);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), qsizetype(1));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask drops the file type bits: 040700 becomes 0700, access for the owner alone.
        QCOMPARE(info.st_mode & 0777, 0700u);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
        // GNOME's file managers read this format, whose first line tells a copy from a cut.
        QVERIFY(data->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\n"));
        QVERIFY(editor->window()->isVisible());
        QCOMPARE(closes, 0);
    }

    // A share folder that cannot be had: nothing is offered, the editor stays as it was.
    void shareWithoutPrivateFolder() {
        QTemporaryDir run;
        // A regular file under that name prevents the folder from being created, and the missing
        // TMPDIR below rules out the fallback as well.
        writeTemp(run, "pixelmarque", "a file where the folder should be");
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        qputenv("TMPDIR", "/nonexistent/pixelmarque-test");
        int closes = 0;
        auto editor = annotatedEditor(&closes);
        editor->shareImage();
        QVERIFY(!editor->window()->findChild<QMenu*>(QStringLiteral("shareMenu")));
        QVERIFY(editor->window()->isVisible());
        QCOMPARE(editor->canvas()->state().items.size(), std::size_t(1));
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("TMPDIR", oldTemp);
    }

    // A link planted where the folder should be is never followed: the fallback is a fresh
    // private folder in the temporary directory.
    void privateFolderRefusesLinks() {
        QTemporaryDir run;
        QTemporaryDir elsewhere;
        QTemporaryDir temporary;
        // The second argument is the link's own path, so run/pixelmarque points to `elsewhere`.
        QVERIFY(QFile::link(elsewhere.path(), run.filePath(QStringLiteral("pixelmarque"))));
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const std::optional<QString> folder = privateFolder(QStringLiteral("PixelmarqueShare"));
        // Restored before the first check, because a failing QVERIFY returns from the function at
        // once.
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("TMPDIR", oldTemp);
        QVERIFY(folder);
        QVERIFY2(folder->startsWith(temporary.path() + QStringLiteral("/pixelmarque-")),
                 qPrintable(*folder));
        struct stat info {};
        // lstat() describes the entry itself and would expose a link. path() drops the last
        // component, so the folder examined is the one that holds the returned folder.
        QCOMPARE(::lstat(QFile::encodeName(QFileInfo(*folder).path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
        // Anything created through the link would have landed here.
        QVERIFY(
            QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
};

QTEST_MAIN(EditorShareTest)
#include "EditorShareTest.moc"
