// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/EditorWindow.h"

#include "canvas/CanvasView.h"
#include "editor/EditorWindowController.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A label being typed, or any other text entry, gets its usual editing keys.
bool isTextEntry(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

} // namespace

EditorWindow::EditorWindow() {
    // Key events go to the focused child, not to the window: an application filter sees them
    // first, as a window's own key-equivalent handling would.
    qApp->installEventFilter(this);
}

EditorWindow::~EditorWindow() {
    qApp->removeEventFilter(this);
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != this)
        return false;
    const Shortcut shortcut = shortcutFor(*static_cast<QKeyEvent*>(event));
    if (shortcut == Shortcut::none)
        return false;
    // Claiming the override keeps a menu shortcut on the same key from firing instead; the key
    // press that follows performs the action.
    event->accept();
    if (type == QEvent::KeyPress)
        perform(shortcut);
    return true;
}

EditorWindow::Shortcut EditorWindow::shortcutFor(const QKeyEvent& event) const {
    if (isTextEntry(QApplication::focusWidget()))
        return Shortcut::none;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (!modifiers.testFlag(Qt::ControlModifier) || !editor)
        return Shortcut::none;
    const int key = event.key();
    if (modifiers.testFlag(Qt::ShiftModifier))
        return key == Qt::Key_Z ? Shortcut::redo : Shortcut::none;
    switch (key) {
    case Qt::Key_Z:
        return Shortcut::undo;
    case Qt::Key_C:
        return Shortcut::copy;
    case Qt::Key_S:
        return Shortcut::save;
    case Qt::Key_W:
        return Shortcut::close;
    default:
        return Shortcut::none;
    }
}

void EditorWindow::perform(Shortcut shortcut) {
    switch (shortcut) {
    case Shortcut::undo:
        editor->canvas()->undo();
        break;
    case Shortcut::redo:
        editor->canvas()->redo();
        break;
    case Shortcut::copy:
        editor->copyImage();
        break;
    case Shortcut::save:
        editor->saveImage();
        break;
    case Shortcut::close:
        close();
        break;
    case Shortcut::none:
        break;
    }
}

// A hidden window can receive close() again (a delayed close after Ctrl+W, for instance); the
// controller hears of each closing once.
void EditorWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closeReported || !editor)
        return;
    closeReported = true;
    editor->windowWillClose();
}

void EditorWindow::showEvent(QShowEvent* event) {
    closeReported = false;
    QWidget::showEvent(event);
}
