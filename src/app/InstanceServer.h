// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "app/InstanceChannel.h"

#include <QObject>
#include <QPointer>

#include <deque>

class QSocketNotifier;

// The running instance's side: takes the messages of later launches of this user, each on its own
// connection, answers each good one at once and hands it on. Connections of other users, and
// messages that are too large, malformed or too slow to arrive, are closed unanswered.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    // Takes over a listening, non-blocking local socket.
    explicit InstanceServer(int listeningSocket, QObject* parent = nullptr);
    ~InstanceServer() override;

    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // How long a launch may take to send its message. A launch sends it as soon as it is
    // connected, and tries again when it is closed unanswered; a peer that sends nothing is
    // dropped before it can hold up the next launch for long.
    static constexpr int readTimeoutMs = 500;
    // Launches being read at once; one more closes the oldest.
    static constexpr std::size_t maxConnections = 16;

signals:
    // Emitted from the event loop once the launch has its answer, so a receiver that runs a
    // modal dialog never keeps that launch, nor the next ones, waiting.
    void messageReceived(const InstanceMessage& message);

private:
    void acceptLaunches();
    void take(const InstanceMessage& message);

    int listening;
    QSocketNotifier* notifier;
    std::deque<QPointer<QObject>> launches; // oldest first
};
