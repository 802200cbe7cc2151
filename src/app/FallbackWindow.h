// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;

// Where the desktop shows no tray (GNOME without its tray extension), this small window stands
// in for the tray icon: one button per command of the status menu, in its order, and a check box
// for launching at login, so that nobody takes the app for not started. Closing it only hides it.
// During a capture it stays out of the picture: it leaves the screen, after showing the delayed
// capture's countdown, and comes back where it was once the capture is over.
class FallbackWindow : public QWidget {
    Q_OBJECT

public:
    // `loginEnabled` reads the login state from the system; the box shows it whenever the window
    // is shown and after each click.
    FallbackWindow(const QMenu& statusMenu, QAction* loginItem, std::function<bool()> loginEnabled);

    QCheckBox* loginBox() const { return loginCheck; }

    // Shows "Capture dans N s…" in a line of its own, and the window if it was hidden.
    void showCountdown(int secondsLeft);
    // Leaves the screen for a capture. A minimized window is off the screen and stays as it is.
    void leaveForCapture();
    // True once the window is off the screen as the display server shows it.
    bool leftScreen() const;
    // Without the countdown, and as it was when the capture began: shown again where it was,
    // without taking the focus from the editor that may open next, hidden, or minimized.
    void returnAfterCapture();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshLoginBox();
    void beginCapture();
    void showQuietly();

    QCheckBox* loginCheck = nullptr;
    QLabel* countdownLine = nullptr;
    std::function<bool()> isLoginEnabled;
    // How and where it was when the capture began; none outside a capture.
    enum class Before { none, hidden, shown, minimized };
    Before beforeCapture = Before::none;
    QPoint placeBeforeCapture;
};
