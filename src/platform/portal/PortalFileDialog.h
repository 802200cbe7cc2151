// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/FileChooser.h"
#include "platform/portal/PortalRequest.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QVariantMap>

class QWindow;

// One dialog of the FileChooser portal (SaveFile or OpenFile), from the call to its one answer.
// Only a local file is taken from the answer. A refused call, a failed or missing answer and a
// portal that leaves the bus all end the dialog as failed, so the caller never waits forever.
// Dropping the object closes the portal's dialog.
class PortalFileDialog final : public QObject, public FileChooser::Dialog {
    Q_OBJECT

public:
    PortalFileDialog(const QDBusConnection& bus, FileChooser::Handler handler);
    ~PortalFileDialog() override;

    // Calls `method` with the window the dialog belongs over (may be null), the title and the
    // options, to which "modal" is added.
    void start(const QString& method, QWindow* parent, const QString& title, QVariantMap options);

private:
    void finish(const FileChoice& choice);

    PortalRequest request;
    QDBusServiceWatcher portalWatcher;
    FileChooser::Handler handler;
};
