// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/QuitKey.h"

#include <QCoreApplication>
#include <QKeyEvent>

QuitKey::QuitKey(std::function<void()> onQuit)
    : quit(std::move(onQuit)) {
    QCoreApplication::instance()->installEventFilter(this);
}

QuitKey::~QuitKey() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool QuitKey::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A key reaches the window first and then its focused widget: act on the widget's copy only.
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    constexpr Qt::KeyboardModifiers chords =
        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key->key() != Qt::Key_Q || (key->modifiers() & chords) != Qt::ControlModifier)
        return false;
    // Claiming the override keeps the key from a text field or a shortcut; the press that
    // follows quits.
    event->accept();
    if (type == QEvent::KeyPress)
        quit();
    return true;
}
