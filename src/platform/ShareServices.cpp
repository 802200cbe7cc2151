// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/ShareServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

ShareService copyFileService() {
    return {QStringLiteral("Copier le fichier"), [](const QString& filePath) {
                const QUrl url = QUrl::fromLocalFile(filePath);
                auto* data = new QMimeData;
                data->setUrls({url});
                // GNOME's file manager and its relatives paste only this private form.
                data->setData(QStringLiteral("x-special/gnome-copied-files"),
                              QByteArrayLiteral("copy\n") + url.toEncoded());
                QGuiApplication::clipboard()->setMimeData(data);
            }};
}
