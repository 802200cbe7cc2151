// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "app/AppRequest.h"
#include "app/AppServices.h"
#include "app/CaptureRunner.h"
#include "app/EditorList.h"
#include "app/HotKeyTable.h"
#include "app/ImageFile.h"
#include "app/StatusMenu.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class EditorWindowController;
class FallbackWindow;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QuitKey;

// The app's one delegate, alive as long as the process: the tray icon with the status menu (or,
// where the desktop shows no tray, a small window offering the same commands), the list of open
// editors, and the commands behind the menu.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // The global hot keys of the app's table (app/HotKeyTable.h).
    using HotKey = ::HotKey;
    // Succeeds for the ids of the table only: 1, 2 and 3.
    static std::optional<HotKey> hotKey(std::uint32_t rawValue);

    // The screen capture tool is pixelmarque-screencapture beside this executable unless named.
    explicit AppDelegate(AppServices services = AppServices::system(),
                         QString captureTool = CaptureRunner::defaultToolPath());
    ~AppDelegate() override;

    // Shows the tray icon or the fallback window (made but left hidden when the app starts with
    // the session), makes Ctrl+Q quit from every window and checks the screen capture
    // permission. Called once, after the application object exists.
    void applicationDidFinishLaunching(bool atLogin = false);
    // Runs a launch's request, or queues it while an application-modal dialog is open; queued
    // requests run in the order they came once no such dialog is left. The first editor of an
    // open request, or the stand-in window of a start, comes to the front with the launch's
    // activation token, which lets a Wayland compositor give it the focus. A capture needs none:
    // its overlay and its editor are new windows, which the desktops focus as they map them.
    void handle(const AppRequest& request, const QByteArray& activationToken = {});

    // Reads and decodes a capture file; on success opens a new editor in front, otherwise tells
    // the user and opens nothing.
    void openEditor(const QString& path, double minPixelsPerPoint);
    // Opens an editor for each file the user named that loads, in order, then tells in one
    // alert which of them did not and why. The first editor takes the activation token.
    void openFiles(const QStringList& paths, const QByteArray& activationToken = {});
    // Lets the user choose one image file and opens it.
    void openImage();

    void captureArea();
    void captureWindow();
    void captureFullScreen();
    void captureDelayed();
    // Runs the capture tool with these arguments before the output path, after this delay, with
    // this countdown shown by the status item; dropped while another capture is pending or
    // running.
    void runCapture(const QStringList& arguments, double delaySeconds, int countdownSeconds = 0);
    bool isCapturing() const { return capture.isCapturing(); }
    void toggleLogin();
    void relaunch();
    void quit();
    // The screen capture permission is refused: says how to have the desktop ask again, and
    // with its first button makes it do so.
    void showPermissionAlert();

    // Registers Ctrl+Shift+2 (area), Ctrl+Shift+1 (full screen) and Ctrl+Shift+Alt+3 (window)
    // for the whole desktop; each press starts its capture from the event loop, after the press
    // has been handled. Called once by applicationDidFinishLaunching().
    void registerHotKeys();
    // Starts the capture of the hot key with this id; any other id starts nothing.
    void handleHotKey(std::uint32_t id);

    // The open editors, in the order they were opened.
    const std::vector<std::unique_ptr<EditorWindowController>>& editors() const {
        return editorList.editors();
    }
    QMenu* statusMenu() const { return status ? status->menu() : nullptr; }
    // The window standing in for the tray icon; null where there is a tray.
    FallbackWindow* fallbackWindow() const { return status ? status->fallbackWindow() : nullptr; }

private:
    StatusMenu::Commands menuCommands();
    CaptureRunner::Hooks captureHooks();

    std::optional<QString> loadEditor(const QString& path, double minPixelsPerPoint,
                                      ImageFileOwner owner,
                                      const QByteArray& activationToken = {});
    struct PendingRequest {
        AppRequest request;
        QByteArray activationToken;
    };
    void perform(const PendingRequest& pending);
    void runPendingRequests();
    void runCapture(CaptureKind kind);
    void forgetCaptureRefusal();

    AppServices services;
    std::unique_ptr<StatusMenu> status;
    std::unique_ptr<QuitKey> quitKey;
    std::unique_ptr<HotKeys> hotKeyRefs;
    EditorList editorList;
    CaptureRunner capture;

    std::deque<PendingRequest> pendingRequests;
    QTimer modalWatch;
    bool runningRequests = false;
};
