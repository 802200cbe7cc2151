// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QPointer>
#include <QWidget>

class EditorWindowController;
class QKeyEvent;

// The top-level window of one editor. It handles the editor's Ctrl shortcuts before the focused
// control does (so they also win over application-wide shortcuts), except while a text field
// has the focus, and tells its controller when it is about to close.
//
// Shortcuts: Ctrl+Z undo, Ctrl+Shift+Z redo, Ctrl+C copy, Ctrl+S save, Ctrl+W close. Alt, Meta
// and Caps Lock are ignored; any other key goes on as if the window were not there.
class EditorWindow : public QWidget {
    Q_OBJECT

public:
    EditorWindow();
    ~EditorWindow() override;

    // The controller that owns this window; held weakly.
    QPointer<EditorWindowController> editor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Shortcut { none, undo, redo, copy, save, close };
    Shortcut shortcutFor(const QKeyEvent& event) const;
    void perform(Shortcut shortcut);

    bool closeReported = false;
};
