// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "app/AppRequest.h"
#include "app/ToolOutput.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class CapturePermission;
class QProcess;

// What the capture tool is asked for one kind of capture: its arguments before the output path,
// how long to wait between the request and the tool's start, so that the menu that asked has
// closed and left the screen, and the seconds the app counts down while the tool waits its -T.
struct CaptureCommand {
    QStringList arguments;
    double delaySeconds = 0;
    int countdownSeconds = 0;
};

CaptureCommand captureCommand(CaptureKind kind);

// Runs the screen capture tool, one capture at a time, and hands what it wrote to an editor.
// The tool writes an image file at the path given last when the user completes the capture and
// nothing when they cancel. PIXELMARQUE_CAPTURE_FILE=private in its environment tells it the file
// is read once and deleted, so it writes a plain BMP of the pixels, the quickest to write and to
// read back.
//
// A tool that ends with no file after a failure (a status other than 0, or a crash) has the
// alert "La capture a échoué : " followed by the last line it wrote on its standard error (its
// reason, without its name); a cancel, status 0 and no file, stays silent. The tool's standard
// error also goes on to the app's own, as it comes; the runner keeps no more than a line of it.
//
// One capture at a time, and never one stuck for good: a request is dropped while another is
// pending (in its delay), while the tool counts down or waits for its cue, while its overlay is
// shown or it writes the file, and in the first two seconds of its wait on the Screenshot
// portal, so that a second press of the same key starts nothing. Past those two seconds the tool
// may be waiting on a portal that will never answer, or on a dialog of the portal's that the user
// has left, with nothing of ours on the screen: a new request then replaces it. The waiting tool
// is stopped without a word (its portal request ends with its bus connection), the screen is
// restored, and the new capture starts as any other. The tool says when it starts waiting on the
// portal, and when the wait is over, by lines on its standard output, with
// PIXELMARQUE_CAPTURE_STATUS=1 (see capture/CaptureTool.h); a tool that never says so (on X11)
// is never replaced. The tool itself gives up on a portal that has not answered within 30 s (its
// own selection: 90 s), so that without any new request the user still learns of the failure.
//
// The app's own windows stay out of the picture: they leave the screen when a capture is
// accepted, or, for a countdown, when it ends, and come back once the tool has ended, however it
// ended. The tool is started with PIXELMARQUE_CAPTURE_CUE and grabs only once the runner, having
// seen the screen clear, writes a line to its standard input (see capture/CaptureTool.h).
class CaptureRunner : public QObject {
    Q_OBJECT

public:
    // What the runner asks of the app around it. Every hook may be left empty.
    struct Hooks {
        std::function<void()> showPermissionAlert;
        // Opens the capture file in a new editor with at least this many pixels per point. The
        // file is deleted as soon as this returns.
        std::function<void(const QString& path, double minPixelsPerPoint)> openEditor;
        // Shows the whole seconds left before the screen is grabbed, from the countdown's length
        // down to 1, where the user sees it.
        std::function<void(int secondsLeft)> showCountdown;
        // Takes the app's own windows, and the countdown, off the screen.
        std::function<void()> clearScreen;
        // True once what clearScreen took away is off the screen as the display server shows it;
        // asked again until it is, for a second at most.
        std::function<bool()> screenCleared;
        // Puts back what clearScreen and showCountdown changed. Once for each capture accepted,
        // before its editor opens or its failure is told.
        std::function<void()> restoreScreen;
    };

    CaptureRunner(std::shared_ptr<CapturePermission> permission, Hooks hooks,
                  QString toolPath = defaultToolPath());
    ~CaptureRunner() override;

    // Starts the tool with `arguments` followed by a fresh capture file's path, `delaySeconds`
    // from now, and counts down `countdownSeconds` from the tool's start before the screen is
    // cleared for it. Dropped without a word while another capture is pending or running, unless
    // that one's tool has waited on the portal for two seconds or more: it is then replaced.
    void runCapture(const QStringList& arguments, double delaySeconds, int countdownSeconds = 0);
    // From the moment a capture is accepted until its tool has ended or failed to start.
    bool isCapturing() const { return capturing; }
    // Opens the capture file, if the tool wrote one, and deletes it. False when there was none.
    bool didCapture(const QString& path);

    // pixelmarque-screencapture in the install's private libexec folder (../libexec/pixelmarque
    // from the running executable), else beside the executable, as in the build tree: the two
    // always come together, and no other program of that name is ever run.
    static QString defaultToolPath();

private:
    void startTool(const QStringList& arguments);
    void toolStarted();
    void countDown();
    void watchScreen();
    void sendCue();
    void readErrors();
    void readStatus();
    bool waitsOnPortal() const;
    void abandonTool();
    void toolEnded();
    void failToStart(const QString& reason);

    std::shared_ptr<CapturePermission> permission;
    Hooks hooks;
    QString toolPath;
    bool capturing = false;
    QPointer<QProcess> runningTool;
    QString runningPath;
    ToolOutput errors;
    ToolOutput statuses;
    // Valid while the running tool says it waits on the portal.
    QElapsedTimer portalWait;
    int secondsLeft = 0;
    QTimer countdown;
    QTimer screenWatch;
    QElapsedTimer watchingFor;
};
