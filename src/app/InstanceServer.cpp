// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/InstanceServer.h"

#include "platform/posix/SystemCalls.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qsizetype headerSize = sizeof(quint32);

// One launch's connection: reads its message without ever blocking the event loop, answers a
// good one, then closes and deletes itself.
class LaunchConnection : public QObject {
public:
    using Taken = std::function<void(const InstanceMessage&)>;

    LaunchConnection(int fd, Taken onMessage, QObject* parent)
        : QObject(parent)
        , socket(fd)
        , taken(std::move(onMessage))
        , notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
        connect(notifier, &QSocketNotifier::activated, this, &LaunchConnection::readAvailable);
        QTimer::singleShot(InstanceServer::readTimeoutMs, this, &LaunchConnection::expire);
    }

    ~LaunchConnection() override { ::close(socket); }

    LaunchConnection(const LaunchConnection&) = delete;
    LaunchConnection& operator=(const LaunchConnection&) = delete;

private:
    void readAvailable() {
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) // the launch went away before its message was whole
                return finish();
            received.append(chunk, n);
            if (received.size() < headerSize)
                continue;
            const quint32 size = qFromBigEndian<quint32>(received.constData());
            const qsizetype whole = headerSize + qsizetype(size);
            if (size == 0 || size > maxInstanceMessageSize || received.size() > whole)
                return finish();
            if (received.size() == whole)
                return answer();
        }
    }

    // The deadline may fall due after a long stretch of work on the event loop, before the
    // notifier had its turn: what has arrived meanwhile is read first.
    void expire() {
        if (notifier->isEnabled())
            readAvailable();
        finish();
    }

    void answer() {
        const std::optional<InstanceMessage> message =
            decodeInstanceMessage(QByteArrayView(received).sliced(headerSize));
        // A launch that is no longer there to hear the answer reports a failure, so its request
        // is dropped too.
        if (message && ::send(socket, &instanceAck, 1, MSG_NOSIGNAL) == 1)
            taken(*message);
        finish();
    }

    void finish() {
        notifier->setEnabled(false);
        deleteLater();
    }

    int socket;
    Taken taken;
    QSocketNotifier* notifier;
    QByteArray received;
};

} // namespace

InstanceServer::InstanceServer(int listeningSocket, QObject* parent)
    : QObject(parent)
    , listening(listeningSocket)
    , notifier(new QSocketNotifier(listeningSocket, QSocketNotifier::Read, this)) {
    connect(notifier, &QSocketNotifier::activated, this, &InstanceServer::acceptLaunches);
}

InstanceServer::~InstanceServer() {
    ::close(listening);
}

void InstanceServer::acceptLaunches() {
    for (;;) {
        const int fd = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: all taken; anything else: wait for the next wake-up
        }
        // An abstract name is open to every user on the machine.
        if (!SystemCalls::peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        std::erase_if(launches, [](const QPointer<QObject>& launch) { return launch.isNull(); });
        // The oldest has had the longest to send its message: a launch sends it at once, so
        // that one is the likeliest to be stalled. Its launch, if it is one, tries again.
        if (launches.size() >= maxConnections) {
            delete launches.front();
            launches.pop_front();
        }
        launches.emplace_back(new LaunchConnection(
            fd, [this](const InstanceMessage& m) { take(m); }, this));
    }
}

void InstanceServer::take(const InstanceMessage& message) {
    QTimer::singleShot(0, this, [this, message] { emit messageReceived(message); });
}
