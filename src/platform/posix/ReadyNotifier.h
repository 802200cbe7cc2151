// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArray>

#include <utility>

// Tells a service manager that started us with the systemd readiness protocol that we are up:
// "READY=1" in one datagram to $NOTIFY_SOCKET, a socket path or an abstract name ('@').
class ReadyNotifier {
public:
    // Takes $NOTIFY_SOCKET out of the environment, so that the programs we start later (a
    // relaunch, an "open with" application) do not speak for us. Call it before any thread runs.
    static ReadyNotifier takeFromEnvironment();

    explicit ReadyNotifier(QByteArray socket)
        : target(std::move(socket)) {}

    // Nothing to do, and true, when nobody asked to be told.
    bool notifyReady() const;

private:
    QByteArray target; // empty when nobody asked
};
