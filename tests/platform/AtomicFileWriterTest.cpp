// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/posix/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writePlain(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 0777;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Sets the umask for one test and puts the previous one back.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask)
        : previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous;
};

} // namespace

class AtomicFileWriterTest : public QObject {
    Q_OBJECT

private slots:
    void init() { folder = std::make_unique<QTemporaryDir>(); }

    // The new file's permissions: set exactly when asked whatever the umask, otherwise those of
    // the file replaced, otherwise the umask's.
    void permissions_data() {
        QTest::addColumn<int>("existing"); // 0: no file at the target
        QTest::addColumn<int>("asked");    // 0: none asked
        QTest::addColumn<int>("expected");
        QTest::newRow("asked, new file") << 0 << 0644 << 0644;
        QTest::newRow("asked over an existing file") << 0640 << 0600 << 0600;
        QTest::newRow("kept from the file replaced") << 0640 << 0 << 0640;
        QTest::newRow("new file, umask") << 0 << 0 << 0640;
    }
    void permissions() {
        QFETCH(int, existing);
        QFETCH(int, asked);
        QFETCH(int, expected);
        const UmaskScope umask(027);
        const QString target = folder->filePath("entry");
        if (existing) {
            writePlain(target, "old");
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(existing)), 0);
        }
        AtomicFileWriter writer(target);
        if (asked)
            writer.setMode(mode_t(asked));
        QVERIFY(!writer.write("new"));
        QCOMPARE(readAll(target), QByteArray("new"));
        QCOMPARE(int(modeOf(target)), expected);
        QCOMPARE(entries(folder->path()), QStringList{"entry"});
    }

    // Until the rename the new file sits under its hidden prefix, complete; a step before the
    // rename that fails leaves the target as it was and no new file behind.
    void failureBeforeReplaceLeavesTheTarget() {
        const QString target = folder->filePath("entry.desktop");
        writePlain(target, "old");
        AtomicFileWriter writer(target);
        writer.setTemporaryPrefix(".entry.desktop.");
        QStringList seen;
        QByteArray pending;
        writer.setBeforeReplace([&] {
            seen = entries(folder->path());
            for (const QString& name : seen)
                if (name.startsWith(".entry.desktop."))
                    pending = readAll(folder->filePath(name));
            return EACCES;
        });
        const auto failure = writer.write("new");
        QVERIFY(failure);
        QCOMPARE(int(failure->step), int(AtomicFileWriter::Failure::Step::replace));
        QCOMPARE(failure->error, EACCES);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(pending, QByteArray("new"));
        QCOMPARE(readAll(target), QByteArray("old"));
        QCOMPARE(entries(folder->path()), QStringList{"entry.desktop"});
    }

    // The link rule: the user's own link to a regular file is followed and stays a link; a link
    // another user planted in a shared sticky folder, or one to nothing or to a folder, is
    // refused before anything is written, and no file appears where it leads.
    void links_data() {
        QTest::addColumn<QString>("link");  // what the link names, from the shared folder
        QTest::addColumn<bool>("byNobody"); // planted by another user
        QTest::addColumn<int>("refusal");   // -1: followed
        using Why = LinkRefusal::Why;
        QTest::newRow("own link to a file") << "../victim.txt" << false << -1;
        QTest::newRow("own link to an own link") << "hop" << false << -1;
        QTest::newRow("own link to nothing") << "../absent.txt" << false << int(Why::dangling);
        QTest::newRow("own link to a folder") << ".." << false << int(Why::notRegularFile);
        QTest::newRow("another user's link to a file")
            << "../victim.txt" << true << int(Why::foreignOwner);
        QTest::newRow("another user's link to nothing")
            << "../absent.txt" << true << int(Why::foreignOwner);
    }
    void links() {
        QFETCH(QString, link);
        QFETCH(bool, byNobody);
        QFETCH(int, refusal);
        const QString victim = folder->filePath("victim.txt");
        writePlain(victim, "precious");
        const QString shared = folder->filePath("shared");
        QVERIFY(QDir().mkdir(shared));
        QCOMPARE(::chmod(QFile::encodeName(folder->path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QVERIFY(QFile::link("../victim.txt", shared + "/hop"));
        const QString target = shared + "/target.png";
        if (byNobody) {
            QProcess ln;
            ln.start("runuser", {"-u", "nobody", "--", "ln", "-s", link, target});
            QVERIFY(ln.waitForFinished() && ln.exitCode() == 0);
        } else {
            QVERIFY(QFile::link(link, target));
        }

        const auto failure = AtomicFileWriter(target).write("new");
        QVERIFY(QFileInfo(target).isSymLink());
        QVERIFY(!QFileInfo::exists(folder->filePath("absent.txt")));
        QStringList left = entries(shared);
        left.sort();
        QCOMPARE(left, (QStringList{"hop", "target.png"}));
        if (refusal < 0) {
            QVERIFY(!failure);
            QCOMPARE(readAll(victim), QByteArray("new"));
            return;
        }
        QVERIFY(failure);
        QCOMPARE(int(failure->step), int(AtomicFileWriter::Failure::Step::link));
        QCOMPARE(int(failure->refusal->why), refusal);
        QCOMPARE(readAll(victim), QByteArray("precious"));
    }

    void missingFolderFailsAtCreate() {
        const QString target = folder->filePath("no/such/target.png");
        const auto failure = AtomicFileWriter(target).write("new");
        QVERIFY(failure);
        QCOMPARE(int(failure->step), int(AtomicFileWriter::Failure::Step::create));
        QCOMPARE(failure->error, ENOENT);
        QVERIFY(entries(folder->path()).isEmpty());
    }

private:
    std::unique_ptr<QTemporaryDir> folder;
};

QTEST_GUILESS_MAIN(AtomicFileWriterTest)
#include "AtomicFileWriterTest.moc"
