// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QObject>

#include <functional>

// Ctrl+Q quits from every window of the app, also while a label is being typed: an application
// event filter sees the key before any widget or shortcut does. Only Ctrl+Q itself counts; the
// filter leaves every other key (Ctrl+X, C, V, A among them) to the focused widget.
class QuitKey : public QObject {
    Q_OBJECT

public:
    explicit QuitKey(std::function<void()> onQuit);
    ~QuitKey() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> quit;
};
