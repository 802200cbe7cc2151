// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "canvas/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor() {
    show();
}

BusyCursor::BusyCursor(QSize imageSize) {
    if (isLongWork(imageSize))
        show();
}

BusyCursor::~BusyCursor() {
    if (shown)
        QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::isLongWork(QSize imageSize) {
    return qint64(imageSize.width()) * imageSize.height() >= longWorkPixels;
}

// On X11 Qt sends each window's new cursor and flushes the connection at once, so the server
// shows it while this thread blocks. No events are processed here: the work that follows
// must not find itself re-entered by a click or a request that was waiting.
void BusyCursor::show() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    shown = true;
}
