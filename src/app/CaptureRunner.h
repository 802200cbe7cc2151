// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "app/AppRequest.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class CapturePermission;

// What the capture tool is asked for one kind of capture: its arguments before the output path,
// and how long to wait between the request and the tool's start, so that the menu that asked
// has closed and left the screen.
struct CaptureCommand {
    QStringList arguments;
    double delaySeconds = 0;
};

CaptureCommand captureCommand(CaptureKind kind);

// Runs the screen capture tool, one capture at a time, and hands what it wrote to an editor.
// The tool writes a PNG file at the path given last when the user completes the capture and
// nothing when they cancel; its exit status says nothing. PIXELMARQUE_CAPTURE_FILE=private in its
// environment tells it the file is read once and deleted, so it writes it for speed.
class CaptureRunner : public QObject {
    Q_OBJECT

public:
    // What the runner asks of the app around it.
    struct Hooks {
        std::function<void()> showPermissionAlert;
        // Opens the capture file in a new editor with at least this many pixels per point. The
        // file is deleted as soon as this returns.
        std::function<void(const QString& path, double minPixelsPerPoint)> openEditor;
    };

    CaptureRunner(std::shared_ptr<CapturePermission> permission, Hooks hooks,
                  QString toolPath = defaultToolPath());
    ~CaptureRunner() override;

    // Starts the tool with `arguments` followed by a fresh capture file's path, `delaySeconds`
    // from now. Dropped without a word while another capture is pending or running.
    void runCapture(const QStringList& arguments, double delaySeconds);
    // From the moment a capture is accepted until its tool has ended or failed to start.
    bool isCapturing() const { return capturing; }
    // Opens the capture file, if the tool wrote one, and deletes it.
    void didCapture(const QString& path);

    // pixelmarque-screencapture in the install's private libexec folder (../libexec/pixelmarque
    // from the running executable), else beside the executable, as in the build tree: the two
    // always come together, and no other program of that name is ever run.
    static QString defaultToolPath();

private:
    void startTool(const QStringList& arguments);
    void failToStart(const QString& reason);

    std::shared_ptr<CapturePermission> permission;
    Hooks hooks;
    QString toolPath;
    bool capturing = false;
};
