// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The screen scale floor, the relaunch command, run for real by the shell, and what is kept of
// the capture tool's output.
#include "app/Relaunch.h"
#include "app/ScreenScale.h"
#include "app/ToolOutput.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class AppPiecesTest : public QObject {
    Q_OBJECT

private slots:
    // Bytes come in reads of any size; lines are cut at the limit; the reason is the last line
    // with something in it, the unfinished one included, without the tool's name.
    void toolOutput_data() {
        QTest::addColumn<QByteArrayList>("reads");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("reason");
        const QByteArray name = "pixelmarque-screencapture : ";
        QTest::newRow("one line") << QByteArrayList{name + "raison\n"} << 1 << "raison";
        QTest::newRow("split across reads")
            << QByteArrayList{"pixelmarque-scr", "eencapture : rai", "son\n"} << 1 << "raison";
        QTest::newRow("the last of several, blank ones after it")
            << QByteArrayList{name + "avant\n" + name + "après\n", "\n  \n"} << 4 << "après";
        QTest::newRow("unfinished")
            << QByteArrayList{"a\nfin sans retour"} << 1 << "fin sans retour";
        QTest::newRow("spaces simplified") << QByteArrayList{"  un   deux\t\n"} << 1 << "un deux";
        QTest::newRow("a long line cut at the limit")
            << QByteArrayList{name + QByteArray(3000, 'x'), QByteArray(3000, 'y') + "\n"} << 1
            << QString(ToolOutput::lineLimit - name.size(), u'x');
        QTest::newRow("the name elsewhere is kept") << QByteArrayList{"note " + name + "x\n"} << 1
                                                    << QString("note " + name + "x").simplified();
        QTest::newRow("nothing") << QByteArrayList{} << 0 << "";
    }
    void toolOutput() {
        QFETCH(QByteArrayList, reads);
        QFETCH(int, lines);
        QFETCH(QString, reason);
        ToolOutput output;
        QByteArrayList completed;
        for (const QByteArray& bytes : reads)
            completed += output.add(bytes);
        QCOMPARE(completed.size(), lines);
        for (const QByteArray& line : completed)
            QVERIFY(line.size() <= ToolOutput::lineLimit && !line.contains('\n'));
        QCOMPARE(output.reason(), reason);
    }

    void screenScaleFloor_data() {
        QTest::addColumn<QList<double>>("ratios");
        QTest::addColumn<double>("floor");
        QTest::newRow("no screen") << QList<double>{} << 2.0;
        QTest::newRow("one plain screen") << QList<double>{1.0} << 1.0;
        QTest::newRow("plain, then dense") << QList<double>{1.0, 2.0} << 2.0;
        QTest::newRow("dense, then plain") << QList<double>{2.0, 1.0} << 2.0;
        QTest::newRow("fractional") << QList<double>{1.25, 1.5, 1.0} << 1.5;
        QTest::newRow("three") << QList<double>{1.0, 3.0, 2.0} << 3.0;
    }
    void screenScaleFloor() {
        QFETCH(QList<double>, ratios);
        QFETCH(double, floor);
        QCOMPARE(::screenScaleFloor(ratios), floor);
    }

    // The offscreen platform has one screen of ratio 1.
    void screenScaleFloorOfThisSession() {
        QCOMPARE(QGuiApplication::screens().size(), 1);
        QCOMPARE(::screenScaleFloor(), QGuiApplication::primaryScreen()->devicePixelRatio());
    }

    // The shell waits a second, then runs the executable at that very path, however odd its
    // name: the path never becomes shell syntax.
    void relaunchRunsTheExecutableAfterASecond() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("mes \"outils\"; $HOME `x`"));
        QVERIFY(QDir().mkpath(folder));
        const QString executable = folder + QStringLiteral("/pixel marque$1");
        const QString marker = dir.filePath(QStringLiteral("started"));
        QFile script(executable);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$0|$#\" > '%1'\n").arg(marker).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const RelaunchCommand command = relaunchCommand(executable);
        QCOMPARE(command.program, QStringLiteral("/bin/sh"));
        // Timed by the marker's own modification time, so that a late look on a busy machine
        // cannot be mistaken for an early start.
        const QDateTime launched = QDateTime::currentDateTime();
        QVERIFY(QProcess::startDetached(command.program, command.arguments));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 15000);
        QTRY_VERIFY(QFileInfo(marker).size() > 0);
        const qint64 after = launched.msecsTo(QFileInfo(marker).lastModified());
        QVERIFY2(after >= 950, qPrintable(QStringLiteral("started %1 ms after").arg(after)));
        QFile started(marker);
        QVERIFY(started.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(started.readAll()).trimmed(), executable + QStringLiteral("|0"));
    }
};

QTEST_MAIN(AppPiecesTest)
#include "AppPiecesTest.moc"
