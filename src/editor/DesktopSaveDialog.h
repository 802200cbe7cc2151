// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/FileChooser.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DialogStandIn;
class QMessageBox;
class QWidget;

// One save through the desktop's own dialog (FileChooser), for one editor window: PNG and JPEG
// offered, PNG selected, the proposed name and start folder. While the desktop's dialog is up a
// stand-in keeps the window from being edited or closed. The answer keeps the format chosen in
// the dialog: a name whose extension does not name it gets the format's own (SaveName.h), and
// replacing a file the dialog never showed is asked first.
class DesktopSaveDialog final : public QObject {
    Q_OBJECT

public:
    static const FileFilter pngFilter;
    static const FileFilter jpegFilter;

    explicit DesktopSaveDialog(QWidget* window);
    ~DesktopSaveDialog() override;

    // The path to write; called at most once, never when the dialog is cancelled or fails.
    std::function<void(const QString& path)> onChosen;
    // The user chose a place that is not a file of this computer.
    std::function<void()> onNotLocal;

    void open(FileChooser& chooser, const QString& name, const QString& folder);
    // From open() until the answer has been dealt with.
    bool isOpen() const { return busy; }

private:
    void answered(const FileChoice& choice);
    void confirmReplacing(const QString& path);
    void choose(const QString& path);

    QPointer<QWidget> window;
    QPointer<DialogStandIn> standIn;
    QPointer<QMessageBox> question;
    std::unique_ptr<FileChooser::Dialog> dialog;
    bool busy = false;
};
