// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QMenu;

// Where the desktop shows no tray (GNOME without its tray extension), this small window stands
// in for the tray icon: one button per command of the status menu, in its order, and a check box
// for launching at login, so that nobody takes the app for not started. Closing it only hides it.
class FallbackWindow : public QWidget {
    Q_OBJECT

public:
    // `loginEnabled` reads the login state from the system; the box shows it whenever the window
    // is shown and after each click.
    FallbackWindow(const QMenu& statusMenu, QAction* loginItem, std::function<bool()> loginEnabled);

    QCheckBox* loginBox() const { return loginCheck; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshLoginBox();

    QCheckBox* loginCheck = nullptr;
    std::function<bool()> isLoginEnabled;
};
