// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/ImageFileDialog.h"

#include <QFileDialog>
#include <QImageReader>
#include <QMimeDatabase>

namespace {

// One filter for every format the decoder reads, so that the dialog lists image files only.
QString imageFilter() {
    const QMimeDatabase mimeDatabase;
    QStringList patterns;
    for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
        for (const QString& pattern :
             mimeDatabase.mimeTypeForName(QString::fromLatin1(name)).globPatterns()) {
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    return QStringLiteral("Images (%1)").arg(patterns.join(u' '));
}

} // namespace

std::optional<QString> chooseImageFile() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(imageFilter());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.front();
}
