// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/FileChooser.h"

#include <QDBusConnection>

// The desktop's file dialogs through the FileChooser portal (org.freedesktop.portal.FileChooser),
// which GNOME, KDE and any desktop whose portal has a FileChooser back-end offer.
class PortalFileChooser final : public FileChooser {
public:
    enum class Availability {
        offered,
        absent,  // no portal on the bus, or one without FileChooser
        unknown, // the portal did not answer in time: ask again later
    };
    // Asks the portal on `bus` whether it offers FileChooser, which may start it. Blocks for at
    // most a few seconds.
    static Availability availability(const QDBusConnection& bus);

    explicit PortalFileChooser(QDBusConnection bus);

    std::unique_ptr<Dialog> saveFile(QWindow* parent, const SaveOptions& options,
                                     Handler handler) override;
    std::unique_ptr<Dialog> openFile(QWindow* parent, const OpenOptions& options,
                                     Handler handler) override;

private:
    QDBusConnection bus;
};
