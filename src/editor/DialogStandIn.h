// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QDialog>

// Stands in, among our windows, for a dialog that another process shows (the desktop's file
// dialog): an invisible dialog of ours with that dialog's modality. While it is open Qt keeps
// the windows it blocks from taking input or being closed, just as under a dialog of our own,
// and the app sees a modal dialog open. Qt's native dialogs work the same way.
class DialogStandIn final : public QDialog {
    Q_OBJECT

public:
    DialogStandIn(QWidget* parent, Qt::WindowModality modality);

    // Only the answer of the real dialog ends it (done()); nothing of ours may.
    void reject() override {}
};
