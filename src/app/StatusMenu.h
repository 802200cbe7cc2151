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

    // Shows the tray icon, or the fallback window without a tray. Called once.
    void show();

    QMenu* menu() const { return items.get(); }
    // The window standing in for the tray icon; null where there is a tray.
    FallbackWindow* fallbackWindow() const { return fallback.get(); }

private:
    void refreshLoginCheck();
    void showTrayIcon();
    void showFallbackWindow();

    Commands commands;
    std::function<bool()> isLoginEnabled;
    std::unique_ptr<QMenu> items;
    QAction* loginItem = nullptr; // owned by the menu
    // Declared after the menu it shows, so that it goes first.
    std::unique_ptr<QSystemTrayIcon> statusItem;
    std::unique_ptr<FallbackWindow> fallback;
};
