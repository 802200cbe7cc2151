// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/FormatHandler.h"

#include "editor/SaveName.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

const QString FormatHandler::pngFilter = QStringLiteral("PNG (*.png)");
const QString FormatHandler::jpegFilter = QStringLiteral("JPEG (*.jpg *.jpeg)");

FormatHandler::FormatHandler(QFileDialog* dialog, QObject* parent)
    : QObject(parent)
    , panel(dialog) {}

void FormatHandler::changed(const QString& nameFilter) {
    if (!panel)
        return;
    const bool jpeg = nameFilter == jpegFilter;
    const QString name =
        withExtension(currentName(), jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
    // selectFile() leaves the field alone while it has the focus; set the text itself.
    if (auto* field = nameField())
        field->setText(name);
    else
        panel->selectFile(name);
}

QLineEdit* FormatHandler::nameField() const {
    return panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The text of the name field as typed. The widget dialog has no accessor for it; the field is
// found by the name Qt gives it, with the selected file as a fallback.
QString FormatHandler::currentName() const {
    if (const QLineEdit* field = nameField())
        return field->text();
    const QStringList files = panel->selectedFiles();
    return files.isEmpty() ? QString() : QFileInfo(files.constFirst()).fileName();
}
