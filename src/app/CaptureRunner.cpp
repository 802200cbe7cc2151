// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/CaptureRunner.h"

#include "app/AppAlerts.h"
#include "app/ScreenScale.h"
#include "app/ToolOutput.h"
#include "platform/CapturePermission.h"
#include "platform/posix/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The delayed capture's wait, which the tool counts and the app shows.
constexpr int delayedSeconds = 5;
// How often the runner looks whether the screen is clear, and for how long at most. After the
// countdown is taken away the first look comes one interval later, once the event loop has
// repainted what changed: Qt repaints on a timer of its own that is due before this one.
constexpr int screenWatchInterval = 20; // ms
constexpr int screenWatchLimit = 1000;  // ms
// How long the tool waits for its cue at most: past the watch above, so that only an app that
// died or hangs leaves the tool to go ahead on its own.
const QString cueSeconds = QStringLiteral("2");
// A tool that has waited this long on the portal with nothing of ours on the screen gives way to
// a new request; before, the new request is taken for a second press of the same one.
constexpr int portalPatience = 2000; // ms
// What the tool says on its standard output (see capture/CaptureTool.h).
const QByteArray waitingForPortal = QByteArrayLiteral("portal");

QString failureText(const QString& reason) {
    return QStringLiteral("La capture a échoué : ") +
           (reason.isEmpty() ? QStringLiteral("l'outil de capture s'est arrêté sans dire pourquoi.")
                             : reason);
}

template <typename... Arguments>
void call(const std::function<void(Arguments...)>& hook, Arguments... arguments) {
    if (hook)
        hook(arguments...);
}

// Every capture file lands here: private to this user, unlike the shared /tmp.
QString captureFolderName() {
    return QStringLiteral("captures");
}

QString newCaptureFileName() {
    return QStringLiteral("pixelmarque-") +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".bmp");
}

} // namespace

CaptureCommand captureCommand(CaptureKind kind) {
    const QString interactive = QStringLiteral("-i");
    const QString silent = QStringLiteral("-x");
    const QString mainScreen = QStringLiteral("-m");
    switch (kind) {
    case CaptureKind::area:
        return {{interactive, silent}, 0.15};
    case CaptureKind::window:
        return {{interactive, QStringLiteral("-W"), silent}, 0.15};
    case CaptureKind::fullScreen:
        return {{silent, mainScreen}, 0.25};
    case CaptureKind::delayed:
        return {{silent, mainScreen, QStringLiteral("-T"), QString::number(delayedSeconds)},
                0.25,
                delayedSeconds};
    }
    return {};
}

CaptureRunner::CaptureRunner(std::shared_ptr<CapturePermission> capturePermission,
                             Hooks runnerHooks, QString tool)
    : permission(std::move(capturePermission))
    , hooks(std::move(runnerHooks))
    , toolPath(std::move(tool)) {
    countdown.setInterval(1000);
    countdown.setTimerType(Qt::PreciseTimer);
    connect(&countdown, &QTimer::timeout, this, &CaptureRunner::countDown);
    screenWatch.setInterval(screenWatchInterval);
    connect(&screenWatch, &QTimer::timeout, this, &CaptureRunner::watchScreen);
}

CaptureRunner::~CaptureRunner() = default;

QString CaptureRunner::defaultToolPath() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral("pixelmarque-screencapture");
    // PIXELMARQUE_TOOL_FOLDER is the install's libexec folder relative to its bin folder, so an
    // installed tree works wherever it was moved as a whole.
    const QString installed =
        QDir::cleanPath(programFolder.filePath(QStringLiteral(PIXELMARQUE_TOOL_FOLDER "/") + name));
    return QFileInfo::exists(installed) ? installed : programFolder.filePath(name);
}

void CaptureRunner::runCapture(const QStringList& arguments, double delaySeconds,
                               int countdownSeconds) {
    if (capturing && !waitsOnPortal())
        return;
    if (!permission->isGranted()) {
        hooks.showPermissionAlert();
        return;
    }
    if (capturing)
        abandonTool();
    capturing = true;
    secondsLeft = std::max(countdownSeconds, 0);
    // Without a countdown our windows leave at once, during the same delay as the menu.
    if (secondsLeft > 0)
        call(hooks.showCountdown, secondsLeft);
    else
        call(hooks.clearScreen);
    const int delay = int(std::lround(delaySeconds * 1000));
    // The runner as context: a capture still waiting dies with it.
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, arguments] { startTool(arguments); });
}

void CaptureRunner::startTool(const QStringList& arguments) {
    const std::optional<QString> folder = privateFolder(captureFolderName());
    if (!folder) {
        failToStart(QStringLiteral("aucun dossier privé où écrire la capture."));
        return;
    }
    const QString path = *folder + u'/' + newCaptureFileName();
    auto* process = new QProcess(this);
    runningTool = process;
    runningPath = path;
    portalWait.invalidate();
    errors = {};
    statuses = {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PIXELMARQUE_CAPTURE_CUE"), cueSeconds);
    environment.insert(QStringLiteral("PIXELMARQUE_CAPTURE_STATUS"), QStringLiteral("1"));
    // The file is ours alone, read once and deleted: the tool may write it for speed rather
    // than size (see the tool's CaptureEncoding.h).
    environment.insert(QStringLiteral("PIXELMARQUE_CAPTURE_FILE"), QStringLiteral("private"));
    process->setProcessEnvironment(environment);
    process->setProgram(toolPath);
    process->setArguments(QStringList(arguments) << path);
    connect(process, &QProcess::readyReadStandardError, this, &CaptureRunner::readErrors);
    connect(process, &QProcess::readyReadStandardOutput, this, &CaptureRunner::readStatus);
    connect(process, &QProcess::started, this, &CaptureRunner::toolStarted);
    connect(process, &QProcess::finished, this,
            [this, process, path](int exitCode, QProcess::ExitStatus exitStatus) {
                readErrors();
                // An ended tool waits on nothing: no later request may take it for one to stop.
                runningTool = nullptr;
                portalWait.invalidate();
                process->deleteLater();
                toolEnded();
                const bool failed = exitStatus == QProcess::CrashExit || exitCode != 0;
                const QString reason = exitStatus == QProcess::CrashExit
                                           ? QStringLiteral("l'outil de capture s'est arrêté "
                                                            "brutalement.")
                                           : errors.reason();
                if (didCapture(path) || !failed)
                    return;
                // A desktop that has just asked the user and been refused (GNOME keeps the
                // answer) gets the permission alert, which says how to allow captures again.
                if (!permission->isGranted())
                    call(hooks.showPermissionAlert);
                else
                    runAlert(failureText(reason));
            });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Other errors of a running tool end in `finished` as well.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        failToStart(process->errorString());
    });
    process->start();
}

// The tool's complaints still reach the terminal the app was started from, as they come; the
// runner keeps only the last line, for the alert.
void CaptureRunner::readErrors() {
    if (!runningTool)
        return;
    const QByteArray bytes = runningTool->readAllStandardError();
    if (bytes.isEmpty())
        return;
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
    errors.add(bytes);
}

void CaptureRunner::readStatus() {
    if (!runningTool)
        return;
    for (const QByteArray& line : statuses.add(runningTool->readAllStandardOutput())) {
        if (line == waitingForPortal)
            portalWait.start();
        else
            portalWait.invalidate();
    }
}

bool CaptureRunner::waitsOnPortal() const {
    return runningTool && portalWait.isValid() && portalWait.elapsed() >= portalPatience;
}

// The tool given up for a new request ends without a word: it is stopped, and whatever it may
// still write is deleted.
void CaptureRunner::abandonTool() {
    QProcess* process = runningTool;
    runningTool = nullptr;
    process->disconnect(this);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
    QFile::remove(runningPath);
    toolEnded();
    capturing = false;
}

// The countdown runs alongside the tool's own -T wait, both from the tool's start.
void CaptureRunner::toolStarted() {
    if (secondsLeft > 0) {
        countdown.start();
        return;
    }
    watchingFor.start();
    watchScreen();
}

void CaptureRunner::countDown() {
    if (--secondsLeft > 0) {
        call(hooks.showCountdown, secondsLeft);
        return;
    }
    countdown.stop();
    call(hooks.clearScreen);
    watchingFor.start();
    screenWatch.start();
}

// A screen that will not clear, or a display server that cannot say, holds the capture back for
// a second at most.
void CaptureRunner::watchScreen() {
    if (!hooks.screenCleared || hooks.screenCleared() ||
        watchingFor.elapsed() >= screenWatchLimit) {
        screenWatch.stop();
        sendCue();
    } else if (!screenWatch.isActive()) {
        screenWatch.start();
    }
}

void CaptureRunner::sendCue() {
    if (!runningTool || runningTool->state() != QProcess::Running)
        return;
    runningTool->write("\n");
    runningTool->closeWriteChannel();
}

void CaptureRunner::toolEnded() {
    countdown.stop();
    screenWatch.stop();
    call(hooks.restoreScreen);
}

void CaptureRunner::failToStart(const QString& reason) {
    toolEnded();
    capturing = false;
    runAlert(QStringLiteral("Impossible de lancer la capture : ") + reason);
}

bool CaptureRunner::didCapture(const QString& path) {
    capturing = false;
    // Cancelled, or the tool wrote nothing: no window, and no message from here.
    if (!QFileInfo::exists(path))
        return false;
    hooks.openEditor(path, screenScaleFloor());
    // Loading read the whole file, so the editor no longer needs it, whether it opened or not.
    QFile::remove(path);
    return true;
}
