// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "capture/CaptureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePlain(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

std::optional<QString> writeOne(const QString& path, QByteArrayView bytes) {
    return writeCaptureFile(path, std::span(&bytes, 1), true);
}

// Every name in the folder, hidden ones included.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class CaptureFileTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh folder for every test and data row.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }

    void writesTheBytesPrivately() {
        const QString target = folder->filePath("capture.png");
        QVERIFY(!checkCaptureTarget(target));
        QVERIFY(!writeOne(target, "new bytes"));
        QCOMPARE(readAll(target), QByteArray("new bytes"));
        QCOMPARE(QFileInfo(target).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        // Nothing else is left beside it, hidden or not.
        QCOMPARE(entries(folder->path()), QStringList{"capture.png"});
    }

    // The app's file comes in pieces (a header, then the screen's rows) and is not flushed to
    // disk; it is whole all the same, and as private.
    void writesPiecesInOrder_data() {
        QTest::addColumn<bool>("flushed");
        QTest::newRow("flushed") << true;
        QTest::newRow("not flushed") << false;
    }
    void writesPiecesInOrder() {
        QFETCH(bool, flushed);
        const QString target = folder->filePath("capture.bmp");
        const QByteArray rows(3 * 1024 * 1024 + 5, 'r');
        const std::vector<QByteArrayView> pieces{"head", "", rows, "tail"};
        QVERIFY(!writeCaptureFile(target, pieces, flushed));
        QCOMPARE(readAll(target), "head" + rows + "tail");
        QCOMPARE(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QCOMPARE(entries(folder->path()), QStringList{"capture.bmp"});
    }

    // Unnamed until complete: nothing shows in the folder before name(), and an existing file
    // is never replaced by it.
    void unnamedFileAppearsWhole() {
        const QString target = folder->filePath("capture.bmp");
        UnnamedCaptureFile file(target);
        QVERIFY(file.isOpen());
        QCOMPARE(::pwrite(file.descriptor(), "pixels", 6, 4), ssize_t(6));
        QCOMPARE(entries(folder->path()), QStringList());
        QVERIFY(!file.name("head"));
        QCOMPARE(readAll(target), QByteArray("headpixels"));
        QCOMPARE(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());

        writePlain(folder->filePath("there.bmp"), "older");
        UnnamedCaptureFile second(folder->filePath("there.bmp"));
        QCOMPARE(second.name("head"), std::optional<int>(EEXIST));
        QCOMPARE(readAll(folder->filePath("there.bmp")), QByteArray("older"));
        QCOMPARE(entries(folder->path()), (QStringList{"capture.bmp", "there.bmp"}));
    }

    void replacesAnOldCapture() {
        const QString target = folder->filePath("capture.png");
        writePlain(target, "old bytes, longer than the new ones");
        QVERIFY(!checkCaptureTarget(target));
        QVERIFY(!writeOne(target, "new"));
        QCOMPARE(readAll(target), QByteArray("new"));
        QCOMPARE(entries(folder->path()), QStringList{"capture.png"});
    }

    void relativePathLandsInTheCurrentFolder() {
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder->path()));
        const auto problem = writeOne("here.png", "bytes");
        QDir::setCurrent(previous);
        QVERIFY(!problem);
        QCOMPARE(readAll(folder->filePath("here.png")), QByteArray("bytes"));
    }

    void refusedTargets_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("another user's link to a file") << "link"
                                                       << "autre utilisateur";
        QTest::newRow("dangling link") << "dangling"
                                       << "lien symbolique";
        QTest::newRow("folder") << "folder"
                                << "est un dossier";
        QTest::newRow("named pipe") << "fifo"
                                    << "fichier ordinaire";
        QTest::newRow("missing folder") << "missing"
                                        << "inaccessible";
        QTest::newRow("file as folder") << "notdir"
                                        << "n'est pas un dossier";
    }

    // Each is refused before anything is grabbed, and again when the capture is written; the
    // file a link points to stays as it was and no file appears where the link leads.
    void refusedTargets() {
        QFETCH(QString, kind);
        QFETCH(QString, mentions);
        const QString victim = folder->filePath("victim.txt");
        writePlain(victim, "precious");
        const QString absent = folder->filePath("absent.txt");
        QString target = folder->filePath("target.png");
        if (kind == "link") {
            QVERIFY(QFile::link(victim, target));
            QCOMPARE(::lchown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        } else if (kind == "dangling")
            QVERIFY(QFile::link(absent, target));
        else if (kind == "folder")
            QVERIFY(QDir(folder->path()).mkdir("target.png"));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        else if (kind == "missing")
            target = folder->filePath("no/such/folder/target.png");
        else if (kind == "notdir")
            target = victim + "/target.png";

        const std::optional<QString> early = checkCaptureTarget(target);
        QVERIFY(early);
        QVERIFY2(early->contains(mentions), qPrintable(*early));
        QVERIFY(!early->contains('\n'));
        QVERIFY(writeOne(target, "capture"));
        QCOMPARE(readAll(victim), QByteArray("precious"));
        QVERIFY(!QFileInfo::exists(absent));
        if (kind == "link" || kind == "dangling")
            QVERIFY(QFileInfo(target).isSymLink());
        QVERIFY(!entries(folder->path()).join(' ').contains("pixelmarque"));
    }

    // Another user's link planted between the early check and the write is still refused.
    void linkPlantedWhileSelecting() {
        const QString victim = folder->filePath("victim.txt");
        writePlain(victim, "precious");
        const QString target = folder->filePath("capture.png");
        QVERIFY(!checkCaptureTarget(target));
        QVERIFY(QFile::link(victim, target));
        QCOMPARE(::lchown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        const std::optional<QString> problem = writeOne(target, "capture");
        QVERIFY(problem);
        QVERIFY(problem->contains("lien symbolique"));
        QCOMPARE(readAll(victim), QByteArray("precious"));
    }

    // The user's own link to a file is followed, as by any editor: the capture replaces the
    // file it names, and the link stays.
    void ownLinkIsFollowed() {
        const QString named = folder->filePath("named.png");
        writePlain(named, "old");
        const QString target = folder->filePath("capture.png");
        QVERIFY(QFile::link("named.png", target));
        QVERIFY(!checkCaptureTarget(target));
        QVERIFY(!writeOne(target, "capture"));
        QCOMPARE(readAll(named), QByteArray("capture"));
        QVERIFY(QFileInfo(target).isSymLink());
    }

    // /proc takes no new files, not even from root, so the failure comes from creating the file.
    void folderThatTakesNoFiles() {
        const std::optional<QString> problem = writeOne("/proc/capture.png", "capture");
        QVERIFY(problem);
        QVERIFY2(problem->contains("/proc"), qPrintable(*problem));
        QVERIFY(!QFileInfo::exists("/proc/capture.png"));
    }

private:
    std::unique_ptr<QTemporaryDir> folder;
};

QTEST_GUILESS_MAIN(CaptureFileTest)
#include "CaptureFileTest.moc"
