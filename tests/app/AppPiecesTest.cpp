// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The screen scale floor and the relaunch command, run for real by the shell.
#include "app/Relaunch.h"
#include "app/ScreenScale.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class AppPiecesTest : public QObject {
    Q_OBJECT

private slots:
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
