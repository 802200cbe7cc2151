// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QWindow;

// One entry of a file dialog's type choice: its name and the files it lists.
struct FileFilter {
    QString name;
    QStringList patterns;  // "*.png"
    QStringList mimeTypes; // "image/png"
};

// How a file dialog ended.
struct FileChoice {
    enum class Outcome {
        chosen,    // `path` is set, and `filter` when the dialog tells it
        cancelled, // the user closed the dialog
        notLocal,  // the location is not a file of this computer (a network place): refused
        failed,    // the dialog could not be shown, or its service went away
    };
    Outcome outcome = Outcome::failed;
    QString path;   // absolute
    QString filter; // the name of the filter selected when the dialog closed
};

// The desktop's own file dialogs, shown by another process. Each dialog answers once, later, on
// the main thread, through its handler; nothing blocks and nothing is answered from inside the
// call that opens the dialog. Where the desktop has no such dialogs the loader hands out no
// FileChooser, and the toolkit's own dialog serves.
class FileChooser {
public:
    using Handler = std::function<void(const FileChoice&)>;

    // A dialog on screen. Dropping it closes the dialog, and its handler is then never called.
    // The handler must not drop it.
    class Dialog {
    public:
        virtual ~Dialog() = default;
    };

    struct SaveOptions {
        QString title;
        QString name;   // the proposed file name
        QString folder; // where the dialog opens
        std::vector<FileFilter> filters;
        std::size_t currentFilter = 0;
    };

    struct OpenOptions {
        QString title;
        std::vector<FileFilter> filters; // the first is selected
    };

    virtual ~FileChooser() = default;

    // Lets the user choose where to save one file. `parent` is the window the dialog is modal
    // for, or null.
    virtual std::unique_ptr<Dialog> saveFile(QWindow* parent, const SaveOptions& options,
                                             Handler handler) = 0;
    // Lets the user choose one existing file.
    virtual std::unique_ptr<Dialog> openFile(QWindow* parent, const OpenOptions& options,
                                             Handler handler) = 0;
};
