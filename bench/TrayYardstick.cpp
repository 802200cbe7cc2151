// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// The yardstick for the app's start-up benchmarks: the least a Qt tray program does. One tray
// icon with a two-item menu, and the readiness message once the icon is shown, sent the way
// the app sends its own.
#include "platform/posix/ReadyNotifier.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    const ReadyNotifier ready = ReadyNotifier::takeFromEnvironment();
    QApplication app(argc, argv);
    QMenu menu;
    menu.addAction(QStringLiteral("Capturer"));
    QObject::connect(menu.addAction(QStringLiteral("Quitter")), &QAction::triggered, &app,
                     &QCoreApplication::quit);
    // A plain pixmap: a theme icon would make the yardstick read the icon themes first.
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkGray);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setContextMenu(&menu);
    tray.show();
    ready.notifyReady();
    return app.exec();
}
