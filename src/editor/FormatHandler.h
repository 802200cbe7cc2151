// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QObject>
#include <QPointer>

class QFileDialog;
class QLineEdit;

// Keeps the save dialog's file name in step with its format choice: choosing JPEG turns
// "name.png" into "name.jpg", choosing PNG turns it back, and a name without an extension gets
// one. It holds the dialog weakly and does nothing once the dialog is gone.
class FormatHandler : public QObject {
    Q_OBJECT

public:
    static const QString pngFilter;
    static const QString jpegFilter;

    explicit FormatHandler(QFileDialog* panel, QObject* parent = nullptr);

    // The name filter selected in the dialog; index 1 is JPEG, anything else PNG.
    void changed(const QString& nameFilter);

private:
    QString currentName() const;
    QLineEdit* nameField() const;

    QPointer<QFileDialog> panel;
};
