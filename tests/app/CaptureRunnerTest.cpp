// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The capture runner with a stand-in tool: the argument lists and their order, the delays, the
// guard against overlapping captures, a tool stuck on the portal given up for a new request,
// cancel, a failed start, a failed capture and its reason, an unreadable output, the
// capture file's name, folder and deletion, and the app's windows and countdown around the
// capture: shown, cleared, the tool's cue, restored.
#include "app/CaptureRunner.h"
#include "AppTestSupport.h"
#include "FakeCaptureTool.h"
#include "app/FallbackWindow.h"
#include "canvas/CanvasView.h"
#include "editor/EditorWindowController.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

#include <csignal>

#include <sys/stat.h>

namespace {

// What the runner asked of the app.
struct Requests {
    int permissionAlerts = 0;
    QStringList opened;           // the capture files handed to an editor
    QList<QByteArray> openedData; // their bytes at that moment
    QList<double> floors;
};

// What the runner did to the screen around a capture, in order, with the stand-in tool's state
// at each step: " cued" once it had its cue. Repeats of a step in a row are kept once.
struct ScreenLog {
    const FakeCaptureTool* tool = nullptr;
    QStringList steps;
    int toolStartsAtFirstStep = -1;
    int clearsAfter = 0; // answers "no" this many times, then "yes"; -1: never clears
    int asked = 0;

    void record(const QString& step) {
        if (toolStartsAtFirstStep < 0)
            toolStartsAtFirstStep = tool ? int(tool->calls().size()) : 0;
        const QString entry = step + (tool && tool->cued() ? QStringLiteral(" cued") : QString());
        if (steps.isEmpty() || steps.back() != entry)
            steps.append(entry);
    }
    void addTo(CaptureRunner::Hooks& hooks) {
        hooks.showCountdown = [this](int left) {
            record(QStringLiteral("countdown %1").arg(left));
        };
        hooks.clearScreen = [this] { record(QStringLiteral("clear")); };
        hooks.screenCleared = [this] {
            const bool cleared = clearsAfter >= 0 && asked++ >= clearsAfter;
            record(cleared ? QStringLiteral("cleared? yes") : QStringLiteral("cleared? no"));
            return cleared;
        };
        hooks.restoreScreen = [this] { record(QStringLiteral("restore")); };
    }
};

std::unique_ptr<CaptureRunner> makeRunner(Requests& requests, const QString& tool,
                                          const std::shared_ptr<CapturePermission>& permission =
                                              std::make_shared<FakeCapturePermission>(),
                                          ScreenLog* screen = nullptr) {
    CaptureRunner::Hooks hooks;
    hooks.showPermissionAlert = [&requests] { ++requests.permissionAlerts; };
    hooks.openEditor = [&requests, screen](const QString& path, double floor) {
        if (screen)
            screen->record(QStringLiteral("open"));
        requests.opened.append(path);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        requests.openedData.append(file.readAll());
        requests.floors.append(floor);
    };
    if (screen)
        screen->addTo(hooks);
    return std::make_unique<CaptureRunner>(permission, hooks, tool);
}

QString capturesFolder() {
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pixelmarque/captures");
}

QStringList filesInCaptures() {
    return QDir(capturesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

bool processGone(qint64 pid) {
    return ::kill(pid_t(pid), 0) != 0;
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
        // The app counts down what the tool waits.
        const qsizetype wait = arguments.indexOf(QStringLiteral("-T"));
        QCOMPARE(command.countdownSeconds, wait < 0 ? 0 : arguments[wait + 1].toInt());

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
            "^pixelmarque-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.bmp$");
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

    // A tool that fails tells why, through the alert: its last line, without its name. The
    // runner keeps no more than a line of what it writes, and the next request is taken.
    void failureShowsTheReason_data() {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("text");
        const QString prefix = QStringLiteral("La capture a échoué : ");
        QTest::newRow("its reason") << "fail" << prefix + "le portail a refusé la capture.";
        QTest::newRow("no word") << "mute"
                                 << prefix + "l'outil de capture s'est arrêté sans dire pourquoi.";
        QTest::newRow("a crash") << "crash"
                                 << prefix + "l'outil de capture s'est arrêté brutalement.";
        QTest::newRow("a flood, its last line cut")
            << "flood" << prefix + QString(ToolOutput::lineLimit - 28, u'0');
    }
    void failureShowsTheReason() {
        QFETCH(QString, behaviour);
        QFETCH(QString, text);
        FakeCaptureTool tool;
        tool.setBehaviour(behaviour);
        Requests requests;
        auto runner = makeRunner(requests, tool.path());
        AlertWatcher alerts;
        runner->runCapture({"-x", "-m"}, 0);
        QTRY_COMPARE_WITH_TIMEOUT(alerts.seen.size(), std::size_t(1), 20000);
        QCOMPARE(alerts.seen.front().text, QStringLiteral("Pixelmarque"));
        QCOMPARE(alerts.seen.front().informativeText, text);
        QCOMPARE(alerts.seen.front().buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(tool.statusVariable(), QStringLiteral("1"));
        QVERIFY(!runner->isCapturing());
        QVERIFY(requests.opened.isEmpty());
        tool.setBehaviour(QStringLiteral("write"));
        runner->runCapture({"-x", "-m"}, 0);
        QTRY_COMPARE(requests.opened.size(), 1);
        QCOMPARE(alerts.seen.size(), std::size_t(1));
        QVERIFY(filesInCaptures().isEmpty());
    }

    // The desktop asked the user, who said no: the capture failed because of that, and the
    // permission alert, which says how to allow captures again, takes the failure's place.
    void refusalAskedForShowsThePermissionAlert() {
        FakeCaptureTool tool;
        // It waits on the portal, where the user answers, then fails.
        tool.setBehaviour(QStringLiteral("portal-fail"));
        auto permission = std::make_shared<FakeCapturePermission>();
        Requests requests;
        auto runner = makeRunner(requests, tool.path(), permission);
        AlertWatcher alerts;
        runner->runCapture({"-x", "-m"}, 0);
        QTRY_COMPARE(tool.calls().size(), 1);
        permission->granted = false;
        QTRY_VERIFY_WITH_TIMEOUT(!runner->isCapturing(), 20000);
        QCOMPARE(requests.permissionAlerts, 1);
        QTest::qWait(100);
        QVERIFY(alerts.seen.empty());
        QVERIFY(requests.opened.isEmpty());
    }

    // A tool waiting on the portal: a second request in its first two seconds is a second press
    // and dropped; a later one replaces it. The waiting tool is stopped without a word, the
    // screen comes back, and the new capture runs as any other.
    void portalWaitGivesWay() {
        FakeCaptureTool tool;
        tool.setBehaviour(QStringLiteral("portal"));
        ScreenLog screen{&tool, {}, -1, 0};
        Requests requests;
        AlertWatcher alerts;
        auto runner =
            makeRunner(requests, tool.path(), std::make_shared<FakeCapturePermission>(), &screen);
        runner->runCapture({"-x", "-m"}, 0);
        QTRY_COMPARE(tool.pids().size(), 1);
        runner->runCapture({"-x", "-m"}, 0);
        QTest::qWait(300);
        QCOMPARE(tool.calls().size(), 1);
        QTest::qWait(2200);
        QVERIFY(runner->isCapturing());
        tool.setBehaviour(QStringLiteral("write"));
        runner->runCapture({"-i", "-x"}, 0);
        QVERIFY(runner->isCapturing());
        QTRY_COMPARE(requests.opened.size(), 1);
        QCOMPARE(tool.pids().size(), 2);
        QTRY_VERIFY(processGone(tool.pids().front()));
        QTest::qWait(100);
        QCOMPARE(screen.steps, (QStringList{"clear", "cleared? yes", "restore", "clear",
                                            "cleared? yes", "restore", "open"}));
        QVERIFY(alerts.seen.empty());
        QVERIFY(!runner->isCapturing());
        QVERIFY(filesInCaptures().isEmpty());
    }

    // A tool that ended while it waited on the portal is waited on no more: two requests while
    // its failure's alert is still open start one tool, as any two requests in a row.
    void endedToolIsNotReplaced() {
        FakeCaptureTool tool;
        tool.setBehaviour(QStringLiteral("portal-fail"));
        Requests requests;
        auto runner = makeRunner(requests, tool.path());
        int alerts = 0;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (++alerts == 1) {
                tool.setBehaviour(QStringLiteral("write"));
                runner->runCapture({"-x", "-m"}, 0.15);
                runner->runCapture({"-x", "-m"}, 0.15);
            }
            box->accept();
        });
        answer.start(5);
        runner->runCapture({"-x", "-m"}, 0);
        QTRY_COMPARE_WITH_TIMEOUT(requests.opened.size(), 1, 20000);
        QTest::qWait(300);
        QCOMPARE(alerts, 1);
        QCOMPARE(tool.calls().size(), 2);
        QCOMPARE(requests.opened.size(), 1);
    }

    // Once the portal has answered the overlay is up, however long the user takes: a request
    // then is dropped.
    void overlayIsNeverReplaced() {
        FakeCaptureTool tool;
        tool.setBehaviour(QStringLiteral("overlay"));
        Requests requests;
        auto runner = makeRunner(requests, tool.path());
        runner->runCapture({"-i", "-x"}, 0);
        QTRY_COMPARE(tool.pids().size(), 1);
        QTest::qWait(2500);
        runner->runCapture({"-x", "-m"}, 0);
        QTest::qWait(300);
        QCOMPARE(tool.calls().size(), 1);
        QVERIFY(!processGone(tool.pids().front()));
        tool.release();
        QTRY_COMPARE(requests.opened.size(), 1);
        QTRY_VERIFY(!runner->isCapturing());
        QCOMPARE(tool.calls().size(), 1);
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

    // The screen around a capture: without a countdown the app's windows leave when it is
    // accepted; with one the seconds show from then and count down from the tool's start, and
    // the windows leave at the end. The tool gets its cue only once the screen is cleared (or
    // after a second of a screen that will not say so), and everything comes back before the
    // editor opens or the failure is told, however the tool ended.
    void screenAroundTheCapture_data() {
        QTest::addColumn<int>("countdown");
        QTest::addColumn<QString>("behaviour"); // empty: the tool cannot start
        QTest::addColumn<int>("clearsAfter");
        QTest::addColumn<QStringList>("steps");
        const QStringList cleared{"clear", "cleared? yes", "restore cued", "open cued"};
        QTest::newRow("cleared at once") << 0 << "cue" << 0 << cleared;
        QTest::newRow("slow to clear: the cue waits")
            << 0 << "cue" << 2
            << QStringList{"clear", "cleared? no", "cleared? yes", "restore cued", "open cued"};
        QTest::newRow("never cleared: the cue after a second all the same")
            << 0 << "cue" << -1 << QStringList{"clear", "cleared? no", "restore cued", "open cued"};
        QTest::newRow("countdown, then cleared")
            << 2 << "cue" << 0 << QStringList{"countdown 2",  "countdown 1",  "clear",
                                              "cleared? yes", "restore cued", "open cued"};
        QTest::newRow("tool crashes")
            << 0 << "crash" << 0 << QStringList{"clear", "cleared? yes", "restore", "alert"};
        QTest::newRow("tool crashes during the countdown")
            << 3 << "crash" << 0 << QStringList{"countdown 3", "restore", "alert"};
        QTest::newRow("tool fails")
            << 0 << "fail" << 0 << QStringList{"clear", "cleared? yes", "restore", "alert"};
        QTest::newRow("tool cancelled")
            << 0 << "cancel" << 0 << QStringList{"clear", "cleared? yes", "restore"};
        QTest::newRow("tool missing") << 0 << "" << 0 << QStringList{"clear", "restore", "alert"};
        QTest::newRow("tool missing, with a countdown")
            << 2 << "" << 0 << QStringList{"countdown 2", "restore", "alert"};
    }
    void screenAroundTheCapture() {
        QFETCH(int, countdown);
        QFETCH(QString, behaviour);
        QFETCH(int, clearsAfter);
        QFETCH(QStringList, steps);
        FakeCaptureTool tool;
        tool.setBehaviour(behaviour);
        ScreenLog screen{&tool, {}, -1, clearsAfter};
        Requests requests;
        AlertWatcher alerts;
        auto runner = makeRunner(requests,
                                 behaviour.isEmpty()
                                     ? QStringLiteral("/nonexistent/pixelmarque-screencapture")
                                     : tool.path(),
                                 std::make_shared<FakeCapturePermission>(), &screen);
        QElapsedTimer clock;
        clock.start();
        runner->runCapture({"-x", "-m"}, 0, countdown);
        QCOMPARE(screen.steps.size(), 1); // at once, before any tool runs
        QCOMPARE(screen.toolStartsAtFirstStep, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!runner->isCapturing(), 20000);
        const qint64 took = clock.elapsed();
        if (!alerts.seen.empty())
            screen.steps.append(QStringLiteral("alert"));
        // Nothing comes late: no tick of a countdown whose tool is gone.
        QTest::qWait(countdown > 0 ? 1200 : 100);
        QCOMPARE(screen.steps, steps);
        QCOMPARE(requests.opened.size(), steps.filter(QStringLiteral("open")).size());
        if (!behaviour.isEmpty())
            QCOMPARE(tool.cueVariable(), QStringLiteral("2"));
        if (steps.contains(QStringLiteral("clear")) && steps.first().startsWith(u"countdown"))
            QVERIFY2(took >= countdown * 1000 - 50, qPrintable(QString::number(took)));
        QVERIFY(filesInCaptures().isEmpty());
    }

    // Through the app, where there is no tray: the fallback window shows the countdown, leaves
    // the screen before the cue, and comes back where it was; hidden before, hidden after.
    void fallbackWindowAroundTheCapture_data() {
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<int>("countdown");
        QTest::newRow("shown, no countdown") << true << 0;
        QTest::newRow("shown, countdown") << true << 2;
        QTest::newRow("hidden, countdown") << false << 2;
        QTest::newRow("hidden, no countdown") << false << 0;
    }
    void fallbackWindowAroundTheCapture() {
        QFETCH(bool, shownBefore);
        QFETCH(int, countdown);
        FakeCaptureTool tool;
        tool.setBehaviour(QStringLiteral("cue-hold"));
        Fakes fakes;
        AppDelegate app(fakes.services(), tool.path());
        AlertWatcher alerts(&app);
        app.applicationDidFinishLaunching();
        FallbackWindow* window = app.fallbackWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->move(123, 45);
        const QPoint place = window->pos();
        if (!shownBefore)
            window->hide();
        auto* line = window->findChild<QLabel*>(QStringLiteral("countdown"));
        QVERIFY(line);
        QVERIFY(line->isHidden());

        app.runCapture({"-x", "-m"}, 0, countdown);
        if (countdown > 0) {
            QVERIFY(window->isVisible());
            QCOMPARE(line->text(), QStringLiteral("Capture dans 2\u00a0s\u2026"));
            QVERIFY(line->isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(line->text(), QStringLiteral("Capture dans 1\u00a0s\u2026"),
                                      5000);
            QVERIFY(!tool.cued());
            QVERIFY(window->isVisible());
        }
        QTRY_VERIFY_WITH_TIMEOUT(tool.cued(), 5000);
        QVERIFY(window->isHidden());
        QVERIFY(app.isCapturing());
        tool.release();
        QTRY_VERIFY_WITH_TIMEOUT(!app.isCapturing(), 10000);
        QCOMPARE(app.editors().size(), std::size_t(1));
        QCOMPARE(window->isVisible(), shownBefore);
        QVERIFY(line->isHidden());
        if (shownBefore)
            QCOMPARE(window->pos(), place);
        QVERIFY(alerts.seen.empty());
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
