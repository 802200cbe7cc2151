// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The capture runner with a stand-in tool: the argument lists and their order, the delays, the
// guard against overlapping captures, cancel, a failed start, an unreadable output, and the
// capture file's name, folder and deletion.
#include "app/CaptureRunner.h"
#include "AppTestSupport.h"
#include "FakeCaptureTool.h"
#include "canvas/CanvasView.h"
#include "editor/EditorWindowController.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// What the runner asked of the app.
struct Requests {
    int permissionAlerts = 0;
    QStringList opened;           // the capture files handed to an editor
    QList<QByteArray> openedData; // their bytes at that moment
    QList<double> floors;
};

std::unique_ptr<CaptureRunner> makeRunner(Requests& requests, const QString& tool,
                                          const std::shared_ptr<CapturePermission>& permission =
                                              std::make_shared<FakeCapturePermission>()) {
    CaptureRunner::Hooks hooks{[&requests] { ++requests.permissionAlerts; },
                               [&requests](const QString& path, double floor) {
                                   requests.opened.append(path);
                                   QFile file(path);
                                   file.open(QIODevice::ReadOnly);
                                   requests.openedData.append(file.readAll());
                                   requests.floors.append(floor);
                               }};
    return std::make_unique<CaptureRunner>(permission, hooks, tool);
}

QString capturesFolder() {
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pixelmarque/captures");
}

QStringList filesInCaptures() {
    return QDir(capturesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class CaptureRunnerTest : public QObject {
    Q_OBJECT

    QTemporaryDir runtime;

private slots:
    void initTestCase() {
        loadFrenchCatalogue();
        QVERIFY(QFile::setPermissions(runtime.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // What the tool is told about its file must come from the runner, not from us.
        qunsetenv("PIXELMARQUE_CAPTURE_FILE");
    }

    void argumentsAndDelay_data() {
        QTest::addColumn<CaptureKind>("kind");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("area") << CaptureKind::area << QStringList{"-i", "-x"} << 150;
        QTest::newRow("window") << CaptureKind::window << QStringList{"-i", "-W", "-x"} << 150;
        QTest::newRow("full screen") << CaptureKind::fullScreen << QStringList{"-x", "-m"} << 250;
        QTest::newRow("delayed: the tool waits, the runner does not")
            << CaptureKind::delayed << QStringList{"-x", "-m", "-T", "5"} << 250;
    }
    void argumentsAndDelay() {
        QFETCH(CaptureKind, kind);
        QFETCH(QStringList, arguments);
        QFETCH(int, delayMs);
        const CaptureCommand command = captureCommand(kind);
        QCOMPARE(command.arguments, arguments);
        QCOMPARE(command.delaySeconds, delayMs / 1000.0);

        FakeCaptureTool tool;
        Requests requests;
        auto runner = makeRunner(requests, tool.path());
        QElapsedTimer clock;
        clock.start();
        runner->runCapture(command.arguments, command.delaySeconds);
        QVERIFY(runner->isCapturing());
        // The tool's first trace may be seen late on a busy machine, never before the delay: the
        // bounds guard the order and a delay counted in seconds, not the speed.
        QTRY_COMPARE_WITH_TIMEOUT(tool.calls().size(), 1, 10000);
        const qint64 started = clock.elapsed();
        QVERIFY2(started >= delayMs && started < delayMs + 4000,
                 qPrintable(QString::number(started)));

        // The output path comes last, after every argument.
        const QStringList got = tool.calls().front();
        QCOMPARE(got.mid(0, got.size() - 1), arguments);
        // The file is the app's alone: the tool may write it for speed rather than size.
        QCOMPARE(tool.hints(), QStringList{"private"});
        const QString output = got.back();
        static const QRegularExpression name(
            "^pixelmarque-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$");
        QVERIFY2(name.match(QFileInfo(output).fileName()).hasMatch(), qPrintable(output));
        QCOMPARE(QFileInfo(output).absolutePath(), capturesFolder());
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(capturesFolder()).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_mode & 0777, mode_t(0700));

        QTRY_VERIFY(!runner->isCapturing());
        QCOMPARE(requests.opened, QStringList{output});
        QCOMPARE(requests.floors, QList<double>{2.0}); // the screen's device pixel ratio
        QVERIFY(!requests.openedData.front().isEmpty());
        QVERIFY(!QFile::exists(output));
        QVERIFY(filesInCaptures().isEmpty());
    }

    // A request while one is pending, then while the tool runs: both dropped without a word.
    void oneCaptureAtATime() {
        FakeCaptureTool tool;
        tool.setBehaviour(QStringLiteral("hold"));
        Requests requests;
        auto runner = makeRunner(requests, tool.path());
        AlertWatcher alerts;
        runner->runCapture({"-i", "-x"}, 0.15);
        runner->runCapture({"-x", "-m"}, 0);
        QTRY_COMPARE(tool.calls().size(), 1);
        runner->runCapture({"-x", "-m"}, 0);
        QTest::qWait(150);
        QVERIFY(runner->isCapturing());
        QCOMPARE(tool.calls().size(), 1);
        QCOMPARE(tool.calls().front().first(), QStringLiteral("-i"));

        tool.release();
        QTRY_VERIFY(!runner->isCapturing());
        QCOMPARE(requests.opened.size(), 1);
        QVERIFY(alerts.seen.empty());

        // The next one is taken, with a file name of its own.
        tool.setBehaviour(QStringLiteral("write"));
        runner->runCapture({"-x", "-m"}, 0);
        QTRY_COMPARE(requests.opened.size(), 2);
        QVERIFY(requests.opened[0] != requests.opened[1]);
        QCOMPARE(tool.calls().size(), 2);
    }

    // The tool wrote nothing: no editor, no message, and the next request is accepted.
    void cancelled() {
        FakeCaptureTool tool;
        tool.setBehaviour(QStringLiteral("cancel"));
        Requests requests;
        auto runner = makeRunner(requests, tool.path());
        AlertWatcher alerts;
        runner->runCapture({"-i", "-x"}, 0);
        QTRY_COMPARE(tool.calls().size(), 1);
        QTRY_VERIFY(!runner->isCapturing());
        QTest::qWait(50);
        QVERIFY(requests.opened.isEmpty());
        QVERIFY(alerts.seen.empty());
        QVERIFY(filesInCaptures().isEmpty());
        runner->runCapture({"-i", "-x"}, 0);
        QVERIFY(runner->isCapturing());
        QTRY_COMPARE(tool.calls().size(), 2);
    }

    void toolCannotStart_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/pixelmarque-screencapture");
        QTest::newRow("not executable") << QStringLiteral("/etc/hostname");
    }
    void toolCannotStart() {
        QFETCH(QString, tool);
        Requests requests;
        auto runner = makeRunner(requests, tool);
        AlertWatcher alerts;
        runner->runCapture({"-x", "-m"}, 0);
        QTRY_COMPARE(alerts.seen.size(), std::size_t(1));
        const SeenAlert& alert = alerts.seen.front();
        QCOMPARE(alert.text, QStringLiteral("Pixelmarque"));
        const QString prefix = QStringLiteral("Impossible de lancer la capture : ");
        QVERIFY2(alert.informativeText.startsWith(prefix) &&
                     alert.informativeText.size() > prefix.size() + 3,
                 qPrintable(alert.informativeText));
        QCOMPARE(alert.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(!runner->isCapturing());
        QVERIFY(requests.opened.isEmpty());
        // Accepted again, and failing again.
        runner->runCapture({"-x", "-m"}, 0);
        QVERIFY(runner->isCapturing());
        QTRY_COMPARE(alerts.seen.size(), std::size_t(2));
    }

    void permissionMissing() {
        FakeCaptureTool tool;
        auto permission = std::make_shared<FakeCapturePermission>();
        permission->granted = false;
        Requests requests;
        auto runner = makeRunner(requests, tool.path(), permission);
        for (int i = 0; i < 2; ++i) {
            runner->runCapture({"-x", "-m"}, 0);
            QVERIFY(!runner->isCapturing());
        }
        QTest::qWait(100);
        QCOMPARE(requests.permissionAlerts, 2);
        QVERIFY(tool.calls().isEmpty());
    }

    // A runner gone before its delay has passed starts nothing.
    void pendingCaptureDiesWithTheRunner() {
        FakeCaptureTool tool;
        Requests requests;
        auto runner = makeRunner(requests, tool.path());
        runner->runCapture({"-x", "-m"}, 0.05);
        runner.reset();
        QTest::qWait(200);
        QVERIFY(tool.calls().isEmpty());
    }

    // Through the app: the editor shows the capture at the screen scale floor, and a file that
    // is no image gets the loading alert; either way the capture file is gone afterwards.
    void appOpensTheCapture_data() {
        QTest::addColumn<QString>("behaviour");
        QTest::newRow("image") << QStringLiteral("write");
        QTest::newRow("not an image") << QStringLiteral("garbage");
    }
    void appOpensTheCapture() {
        QFETCH(QString, behaviour);
        FakeCaptureTool tool;
        tool.setBehaviour(behaviour);
        tool.setImage(QSize(333, 222), Qt::darkMagenta);
        Fakes fakes;
        AppDelegate app(fakes.services(), tool.path());
        AlertWatcher alerts(&app);
        app.captureFullScreen();
        QVERIFY(app.isCapturing());
        QTRY_VERIFY(!app.isCapturing());
        if (behaviour == u"write") {
            QCOMPARE(app.editors().size(), std::size_t(1));
            const EditorWindowController& editor = *app.editors().front();
            QCOMPARE(editor.canvas()->imageSize(), QSize(333, 222));
            // Run at a device pixel ratio of 2: a 72 dpi capture opens at two pixels per point.
            QCOMPARE(editor.canvas()->pixelsPerPoint(), 2.0);
            QVERIFY(alerts.seen.empty());
        } else {
            QVERIFY(app.editors().empty());
            QCOMPARE(alerts.seen.size(), std::size_t(1));
            QCOMPARE(alerts.seen.front().informativeText,
                     QStringLiteral("Impossible de lire l'image."));
        }
        QCOMPARE(tool.calls().size(), 1);
        QVERIFY(!QFile::exists(tool.calls().front().back()));
        QVERIFY(filesInCaptures().isEmpty());
    }
};

QTEST_MAIN(CaptureRunnerTest)
#include "CaptureRunnerTest.moc"
