// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/StatusMenu.h"

#include "app/AppIcons.h"
#include "app/FallbackWindow.h"
#include "platform/DisplayServer.h"
#include "platform/xdg/StatusNotifierMenuItem.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include <utility>

StatusMenu::StatusMenu(Commands menuCommands, std::function<bool()> loginEnabled)
    : commands(std::move(menuCommands))
    , isLoginEnabled(std::move(loginEnabled)) {
    items = std::make_unique<QMenu>();
    const auto add = [this](const QString& title, const std::function<void()>& command,
                            const QKeySequence& shortcut = {}) {
        QAction* action = items->addAction(title);
        connect(action, &QAction::triggered, this, [command] { command(); });
        // Shown beside the title only: a tray menu's shortcuts reach nothing. Ctrl+Q works
        // through QuitKey; the capture keys are global hot keys.
        action->setShortcut(shortcut);
        action->setShortcutVisibleInContextMenu(true);
        return action;
    };
    add(QStringLiteral("Capturer une zone"), commands.captureArea,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_2));
    add(QStringLiteral("Capturer une fenêtre"), commands.captureWindow,
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_3));
    add(QStringLiteral("Capturer l'écran entier"), commands.captureFullScreen,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1));
    add(QStringLiteral("Capturer l'écran dans 5 secondes"), commands.captureDelayed);
    items->addSeparator();
    add(QStringLiteral("Ouvrir une image à éditer\u2026"), commands.openImage,
        QKeySequence(Qt::CTRL | Qt::Key_O));
    items->addSeparator();
    loginItem = add(QStringLiteral("Lancer à l'ouverture de session"), commands.toggleLogin);
    loginItem->setCheckable(true);
    add(QStringLiteral("Relancer Pixelmarque"), commands.relaunch);
    add(QStringLiteral("Quitter Pixelmarque"), commands.quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(items.get(), &QMenu::aboutToShow, this, &StatusMenu::refreshLoginCheck);
}

StatusMenu::~StatusMenu() = default;

void StatusMenu::show(bool fallbackShown) {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        showTrayIcon();
    else
        showFallbackWindow(fallbackShown);
}

// Read from the system at every opening, never remembered: the user may change it elsewhere.
void StatusMenu::refreshLoginCheck() {
    loginItem->setChecked(isLoginEnabled());
}

void StatusMenu::showTrayIcon() {
    statusItem = std::make_unique<QSystemTrayIcon>(AppIcons::tray());
    statusItem->setToolTip(QStringLiteral("Pixelmarque"));
    statusItem->setContextMenu(items.get());
    statusItem->show();
    // A status item opens its menu on a plain click too, not only on the context click. A
    // StatusNotifierItem host draws the menu itself; an X11 tray leaves it to the app.
    hostMenuItem = StatusNotifierMenuItem::replaceQtItem();
    if (hostMenuItem)
        return;
    connect(statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    items->popup(QCursor::pos());
            });
}

void StatusMenu::showFallbackWindow(bool shown) {
    fallback = std::make_unique<FallbackWindow>(*items, loginItem, isLoginEnabled);
    if (shown)
        fallback->show();
}

void StatusMenu::showCountdown(int secondsLeft) {
    if (statusItem) {
        statusItem->setIcon(AppIcons::countdown(secondsLeft));
        countingDown = true;
    }
    if (fallback)
        fallback->showCountdown(secondsLeft);
}

void StatusMenu::clearForCapture() {
    if (statusItem && std::exchange(countingDown, false))
        statusItem->setIcon(AppIcons::tray());
    if (fallback)
        fallback->leaveForCapture();
}

// The tray icon is repainted from the event loop once changed: asked after that, a round trip
// makes sure its new pixels have reached the server.
bool StatusMenu::clearedForCapture() const {
    if (fallback)
        return fallback->leftScreen();
    DisplayServer::sync();
    return true;
}

void StatusMenu::restoreAfterCapture() {
    if (statusItem && std::exchange(countingDown, false))
        statusItem->setIcon(AppIcons::tray());
    if (fallback)
        fallback->returnAfterCapture();
}
