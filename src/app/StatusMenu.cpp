// The status menu, and where it shows: the tray icon, or the fallback window without a tray.
#include "app/AppDelegate.h"

#include "app/FallbackWindow.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

QIcon bundledIcon() {
    return QIcon(QStringLiteral(":/pixelmarque/app/icons/viewfinder.svg"));
}

// The installed symbolic icon when there is one: a panel that gets the icon by name recolours
// symbolic icons to match itself. Otherwise the bundled drawing of the same viewfinder.
QIcon trayIcon() {
    QIcon icon =
        QIcon::fromTheme(QStringLiteral("org.pixelmarque.Pixelmarque-symbolic"), bundledIcon());
    icon.setIsMask(true);
    return icon;
}

} // namespace

void AppDelegate::buildStatusMenu() {
    menu = std::make_unique<QMenu>();
    const auto add = [this](const QString& title, void (AppDelegate::*command)(),
                            const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(title);
        connect(action, &QAction::triggered, this, command);
        // Shown beside the title only: a tray menu's shortcuts reach nothing. Ctrl+Q works
        // through QuitKey; the capture keys are to become global hot keys.
        action->setShortcut(shortcut);
        action->setShortcutVisibleInContextMenu(true);
        return action;
    };
    add(QStringLiteral("Capturer une zone"), &AppDelegate::captureArea,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_2));
    add(QStringLiteral("Capturer une fenêtre"), &AppDelegate::captureWindow,
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_3));
    add(QStringLiteral("Capturer l'écran entier"), &AppDelegate::captureFullScreen,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1));
    add(QStringLiteral("Capturer l'écran dans 5 secondes"), &AppDelegate::captureDelayed);
    menu->addSeparator();
    add(QStringLiteral("Ouvrir une image à éditer\u2026"), &AppDelegate::openImage,
        QKeySequence(Qt::CTRL | Qt::Key_O));
    menu->addSeparator();
    loginItem = add(QStringLiteral("Lancer au démarrage du Mac"), &AppDelegate::toggleLogin);
    loginItem->setCheckable(true);
    add(QStringLiteral("Relancer Pixelmarque"), &AppDelegate::relaunch);
    add(QStringLiteral("Quitter Pixelmarque"), &AppDelegate::quit,
        QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(menu.get(), &QMenu::aboutToShow, this, &AppDelegate::refreshLoginCheck);
}

// Read from the system at every opening, never remembered: the user may change it elsewhere.
void AppDelegate::refreshLoginCheck() {
    loginItem->setChecked(services.loginItem->isEnabled());
}

void AppDelegate::showTrayIcon() {
    statusItem = std::make_unique<QSystemTrayIcon>(trayIcon());
    statusItem->setToolTip(QStringLiteral("Pixelmarque"));
    statusItem->setContextMenu(menu.get());
    // A status item opens its menu on a plain click too, not only on the context click.
    connect(statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    menu->popup(QCursor::pos());
            });
    statusItem->show();
}

void AppDelegate::showFallbackWindow() {
    fallback = std::make_unique<FallbackWindow>(*menu, loginItem,
                                                [this] { return services.loginItem->isEnabled(); });
    fallback->setWindowIcon(
        QIcon::fromTheme(QStringLiteral("org.pixelmarque.Pixelmarque"), bundledIcon()));
    fallback->show();
}
