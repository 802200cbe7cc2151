// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QObject>

#include <functional>
#include <memory>

class FallbackWindow;
class QAction;
class QMenu;
class QSystemTrayIcon;
class StatusNotifierMenuItem;

// The status menu, and where it shows: the tray icon, or the fallback window where the desktop
// shows no tray. Its items run the commands handed in; the login item's check mark is read from
// the system each time the menu opens.
class StatusMenu : public QObject {
    Q_OBJECT

public:
    struct Commands {
        std::function<void()> captureArea;
        std::function<void()> captureWindow;
        std::function<void()> captureFullScreen;
        std::function<void()> captureDelayed;
        std::function<void()> openImage;
        std::function<void()> toggleLogin;
        std::function<void()> relaunch;
        std::function<void()> quit;
    };

    StatusMenu(Commands commands, std::function<bool()> loginEnabled);
    ~StatusMenu() override;

    // Shows the tray icon, or without a tray makes the fallback window, shown unless
    // `fallbackShown` is false. Called once.
    void show(bool fallbackShown = true);

    // A capture's marks on the status item: the seconds left before a delayed capture (the tray
    // icon's digit, or a line in the fallback window), the item off the screen while the screen
    // is grabbed (the tray icon as usual, the fallback window hidden), and back as before.
    void showCountdown(int secondsLeft);
    void clearForCapture();
    // True once what clearForCapture changed shows on the display server.
    bool clearedForCapture() const;
    void restoreAfterCapture();

    QMenu* menu() const { return items.get(); }
    // The window standing in for the tray icon; null where there is a tray.
    FallbackWindow* fallbackWindow() const { return fallback.get(); }

private:
    void refreshLoginCheck();
    void showTrayIcon();
    void showFallbackWindow(bool shown);

    Commands commands;
    std::function<bool()> isLoginEnabled;
    std::unique_ptr<QMenu> items;
    QAction* loginItem = nullptr; // owned by the menu
    // Declared after the menu it shows, so that it goes first.
    std::unique_ptr<QSystemTrayIcon> statusItem;
    // Where the tray is a StatusNotifierItem host: the item that lets the host open the menu.
    std::unique_ptr<StatusNotifierMenuItem> hostMenuItem;
    bool countingDown = false;
    std::unique_ptr<FallbackWindow> fallback;
};
