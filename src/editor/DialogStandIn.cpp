// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "editor/DialogStandIn.h"

DialogStandIn::DialogStandIn(QWidget* parent, Qt::WindowModality modality)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dialogStandIn"));
    // Shown as far as Qt's modality goes, never mapped on the screen.
    setAttribute(Qt::WA_DontShowOnScreen);
    setWindowModality(modality);
}
