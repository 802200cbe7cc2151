// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/ImageFileDialog.h"

#include "app/AppAlerts.h"
#include "editor/DialogStandIn.h"
#include "platform/FileChooser.h"

#include <QFileDialog>
#include <QImageReader>
#include <QMimeDatabase>

namespace {

const QString title = QStringLiteral("Ouvrir une image à éditer");

// One filter for every format the decoder reads, so that the dialog lists image files only.
FileFilter imageFilter() {
    const QMimeDatabase mimeDatabase;
    FileFilter filter{QStringLiteral("Images"), {}, {}};
    for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
        // Qt reads some formats this system has no MIME type for (image/x-mng), and the portal
        // refuses the whole filter for one unknown type.
        const QMimeType type = mimeDatabase.mimeTypeForName(QString::fromLatin1(name));
        if (!type.isValid())
            continue;
        if (!filter.mimeTypes.contains(type.name()))
            filter.mimeTypes.append(type.name());
        for (const QString& pattern : type.globPatterns()) {
            if (!filter.patterns.contains(pattern))
                filter.patterns.append(pattern);
        }
    }
    return filter;
}

std::optional<QString> chooseWithWidgetDialog() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const FileFilter filter = imageFilter();
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(filter.name, filter.patterns.join(u' ')));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.front();
}

// The desktop's dialog lives in another process; an application-modal stand-in runs the event
// loop meanwhile and holds the app's other requests back, as Qt's dialog does.
std::optional<QString> chooseWithDesktopDialog(FileChooser& desktop) {
    DialogStandIn standIn(nullptr, Qt::ApplicationModal);
    std::optional<FileChoice> answer;
    const std::unique_ptr<FileChooser::Dialog> dialog =
        desktop.openFile(nullptr, {title, {imageFilter()}}, [&](const FileChoice& choice) {
            answer = choice;
            standIn.done(QDialog::Accepted);
        });
    if (!answer)
        standIn.exec();
    if (answer && answer->outcome == FileChoice::Outcome::notLocal)
        runAlert(QStringLiteral("Pixelmarque ouvre seulement les fichiers de cet ordinateur."));
    if (!answer || answer->outcome != FileChoice::Outcome::chosen)
        return std::nullopt;
    return answer->path;
}

} // namespace

std::optional<QString> chooseImageFile(FileChooser* desktop) {
    return desktop ? chooseWithDesktopDialog(*desktop) : chooseWithWidgetDialog();
}
