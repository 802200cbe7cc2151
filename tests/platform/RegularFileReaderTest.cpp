// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The bounded reader: whole regular files up to the bound, and the reason for anything else.
#include "platform/posix/RegularFileReader.h"

#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Why = ReadFailure::Why;

// Why the read failed, or -1 when it did not.
int why(const std::variant<QByteArray, ReadFailure>& read) {
    const auto* failure = std::get_if<ReadFailure>(&read);
    return failure ? int(failure->why) : -1;
}

} // namespace

class RegularFileReaderTest : public QObject {
    Q_OBJECT

private slots:
    void reads_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("bound");
        QTest::addColumn<bool>("read");
        QTest::newRow("empty") << 0 << 16 << true;
        QTest::newRow("under the bound") << 1000 << 4096 << true;
        QTest::newRow("at the bound") << 4096 << 4096 << true;
        QTest::newRow("one byte over") << 4097 << 4096 << false;
    }
    void reads() {
        QFETCH(int, size);
        QFETCH(int, bound);
        QFETCH(bool, read);
        QTemporaryDir dir;
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        const auto got = readRegularFile(writeFile(dir, "file", bytes), bound);
        if (read)
            QCOMPARE(std::get<QByteArray>(got), bytes);
        else
            QCOMPARE(why(got), int(Why::tooLarge));
    }

    // The first bytes come without moving on: readAll still gives the whole file.
    void headThenWhole() {
        QTemporaryDir dir;
        const auto opened = RegularFileReader::open(writeFile(dir, "file", "0123456789"), 64);
        const auto& reader = std::get<RegularFileReader>(opened);
        QCOMPARE(reader.size(), 10);
        QCOMPARE(reader.head(4), QByteArray("0123"));
        QCOMPARE(reader.head(64), QByteArray("0123456789"));
        QCOMPARE(std::get<QByteArray>(reader.readAll()), QByteArray("0123456789"));
    }

    // Files of the kernel's own say they are empty and are not: they are read to their end.
    void sizeUnknownToFstat() {
        const auto status = readRegularFile("/proc/self/status", 1 << 20);
        QVERIFY(std::get<QByteArray>(status).contains("\nPid:"));
        QCOMPARE(why(readRegularFile("/proc/self/status", 16)), int(Why::tooLarge));
    }

    void refusesWhatIsNoRegularFile() {
        QTemporaryDir dir;
        QCOMPARE(why(readRegularFile(dir.path(), 1 << 20)), int(Why::notRegularFile));
        const auto missing = readRegularFile(dir.filePath("missing"), 1 << 20);
        QCOMPARE(why(missing), int(Why::cannotOpen));
        QCOMPARE(std::get<ReadFailure>(missing).error, ENOENT);
        QCOMPARE(describe(std::get<ReadFailure>(missing)), "fichier ou dossier introuvable");
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Refused at once, never waits for a writer.
        QCOMPARE(why(readRegularFile(fifo, 1 << 20)), int(Why::notRegularFile));
    }

    // With the link rule, another user's link is refused and the user's own is followed;
    // without it, every link is followed as by any reader.
    void links_data() {
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<bool>("ownOnly");
        QTest::addColumn<bool>("read");
        QTest::newRow("own link, rule") << false << true << true;
        QTest::newRow("another user's link, rule") << true << true << false;
        QTest::newRow("another user's link, no rule") << true << false << true;
    }
    void links() {
        QFETCH(bool, foreign);
        QFETCH(bool, ownOnly);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString file = writeFile(dir, "file", "bytes");
        const QString link = dir.filePath("link");
        QVERIFY(QFile::link(file, link));
        if (foreign)
            QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
        const auto got = readRegularFile(link, 64,
                                         ownOnly ? RegularFileReader::Links::ownOnly
                                                 : RegularFileReader::Links::follow);
        if (read) {
            QCOMPARE(std::get<QByteArray>(got), QByteArray("bytes"));
        } else {
            QCOMPARE(why(got), int(Why::link));
            QCOMPARE(int(std::get<ReadFailure>(got).refusal->why),
                     int(LinkRefusal::Why::foreignOwner));
        }
    }
};

QTEST_GUILESS_MAIN(RegularFileReaderTest)
#include "RegularFileReaderTest.moc"
