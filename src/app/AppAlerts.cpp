// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/AppAlerts.h"

#include <QMessageBox>
#include <QString>

void runAlert(const QString& message) {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Pixelmarque"),
                      QStringLiteral("Pixelmarque"), QMessageBox::Ok);
    alert.setInformativeText(message);
    alert.exec();
}
