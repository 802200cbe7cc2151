#pragma once

#include "app/InstanceChannel.h"

#include <QObject>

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

    // How long a launch may take to send its message.
    static constexpr int readTimeoutMs = 5000;
    // Launches being read at once; more are closed unread.
    static constexpr int maxConnections = 16;

signals:
    // Emitted from the event loop once the launch has its answer, so a receiver that runs a
    // modal dialog never keeps that launch, nor the next ones, waiting.
    void messageReceived(const InstanceMessage& message);

private:
    void acceptLaunches();
    void take(const InstanceMessage& message);

    int listening;
    QSocketNotifier* notifier;
    int connections = 0;
};
