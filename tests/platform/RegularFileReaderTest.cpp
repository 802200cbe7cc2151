// The bounded reader: whole regular files up to the bound, nothing for anything else.
#include "platform/posix/RegularFileReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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
        const QString path = dir.filePath(QStringLiteral("file"));
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const std::optional<QByteArray> got = readRegularFile(path, bound);
        QCOMPARE(got.has_value(), read);
        if (read)
            QCOMPARE(*got, bytes);
    }

    // Files of the kernel's own say they are empty and are not: they are read to their end.
    void sizeUnknownToFstat() {
        const std::optional<QByteArray> status = readRegularFile("/proc/self/status", 1 << 20);
        QVERIFY(status);
        QVERIFY2(status->contains("\nPid:"), status->constData());
        QVERIFY(!readRegularFile("/proc/self/status", 16));
    }

    void refusesWhatIsNoRegularFile() {
        QTemporaryDir dir;
        QVERIFY(!readRegularFile(dir.path(), 1 << 20));
        QVERIFY(!readRegularFile(dir.filePath(QStringLiteral("missing")), 1 << 20));
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!readRegularFile(fifo, 1 << 20)); // refused at once, never waits for a writer
    }
};

QTEST_GUILESS_MAIN(RegularFileReaderTest)
#include "RegularFileReaderTest.moc"
