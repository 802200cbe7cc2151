// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "app/InstanceClient.h"

#include "platform/posix/FileDescriptor.h"
#include "platform/posix/SystemCalls.h"

#include <QtEndian>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

struct SocketAddress {
    sockaddr_un address{};
    socklen_t size = 0;
    bool abstract = false;
};

// "@name" is a name in the abstract namespace: a leading NUL and no terminator.
std::optional<SocketAddress> socketAddress(const QByteArray& name) {
    SocketAddress result;
    result.abstract = name.startsWith('@');
    const QByteArray bytes = result.abstract ? name.sliced(1) : name;
    // Room for the abstract name's leading NUL, or the path's terminating one.
    if (bytes.isEmpty() || bytes.contains('\0') ||
        bytes.size() >= qsizetype(sizeof result.address.sun_path))
        return std::nullopt;
    result.address.sun_family = AF_UNIX;
    std::memcpy(result.address.sun_path + (result.abstract ? 1 : 0), bytes.constData(),
                size_t(bytes.size()));
    result.size = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(bytes.size()) + 1);
    return result;
}

int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return int(std::max<long long>(left, 0));
}

// Waits for the election lock until the deadline. Without a lock file we can trust, or when the
// wait runs out, the launch goes on unlocked: two instances at worst, never none.
FileDescriptor lockElection(const QByteArray& path, Clock::time_point deadline) {
    if (path.isEmpty())
        return FileDescriptor();
    FileDescriptor fd(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid())
        return FileDescriptor();
    while (!SystemCalls::tryLockExclusive(fd.get())) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline)
            return FileDescriptor();
        std::this_thread::sleep_for(milliseconds(5));
    }
    return fd;
}

struct Connection {
    FileDescriptor socket;
    HandOffResult failure = HandOffResult::noInstance; // why `socket` is not open

    bool isOpen() const { return socket.get() >= 0; }
};

Connection connectToInstance(const QByteArray& name, milliseconds timeout) {
    const std::optional<SocketAddress> address = socketAddress(name);
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || fd.get() < 0)
        return {};
    // Bounds a connect that waits on a full backlog, and each send.
    timeval limit{timeout.count() / 1000, suseconds_t(timeout.count() % 1000 * 1000)};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address->address), address->size) !=
        0) {
        // Only a definite "nobody there" lets the caller take the name over.
        const bool nobody = errno == ECONNREFUSED || errno == ENOENT;
        return {FileDescriptor(), nobody ? HandOffResult::noInstance : HandOffResult::unanswered};
    }
    // Another user's process on our name is no instance of ours: nothing is sent to it.
    if (!SystemCalls::peerIsThisUser(fd.get()))
        return {};
    return {std::move(fd)};
}

bool sendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

enum class Delivery { taken, closed, timedOut };

Delivery deliver(int fd, const QByteArray& body, Clock::time_point deadline) {
    QByteArray frame(sizeof(quint32), Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), frame.data());
    frame += body;
    if (body.isEmpty())
        return Delivery::closed;
    if (!sendAll(fd, frame))
        return errno == EAGAIN ? Delivery::timedOut : Delivery::closed;
    pollfd answer{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&answer, 1, millisecondsLeft(deadline));
    } while (ready < 0 && errno == EINTR);
    if (ready != 1)
        return Delivery::timedOut;
    char ack = 0;
    return ::recv(fd, &ack, 1, 0) == 1 && ack == instanceAck ? Delivery::taken : Delivery::closed;
}

// Binds the name and listens, replacing a socket file that no process answers on any more.
int listenForLaunches(const QByteArray& name) {
    const std::optional<SocketAddress> address = socketAddress(name);
    if (!address)
        return -1;
    struct stat info {};
    if (!address->abstract && ::lstat(name.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        ::unlink(name.constData());
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0 ||
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address->address), address->size) !=
            0 ||
        ::listen(fd.get(), SOMAXCONN) != 0)
        return -1;
    return fd.release();
}

} // namespace

HandOffResult handOff(const QByteArray& socket, const QByteArray& body, milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    const Connection connection = connectToInstance(socket, timeout);
    if (!connection.isOpen())
        return connection.failure;
    return deliver(connection.socket.get(), body, deadline) == Delivery::taken
               ? HandOffResult::delivered
               : HandOffResult::unanswered;
}

Election electInstance(const InstanceAddress& address, const QByteArray& body, bool mayServe,
                       milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        Connection connection;
        {
            // Held from the connect to the listen only: the hand-off itself needs no lock.
            const FileDescriptor lock = lockElection(address.lock, deadline);
            connection = connectToInstance(address.socket, timeout);
            if (!connection.isOpen() && connection.failure == HandOffResult::noInstance) {
                if (!mayServe)
                    return {Election::Outcome::noInstance, -1};
                return {Election::Outcome::elected, listenForLaunches(address.socket)};
            }
        }
        if (!connection.isOpen())
            return {Election::Outcome::unanswered, -1};
        switch (deliver(connection.socket.get(), body, deadline)) {
        case Delivery::taken:
            return {Election::Outcome::handedOff, -1};
        case Delivery::timedOut:
            return {Election::Outcome::unanswered, -1};
        case Delivery::closed:
            // An instance that is quitting (a relaunch starts its successor) closes the launches
            // it had not taken yet: try again, and take over once it is gone.
            if (Clock::now() >= deadline)
                return {Election::Outcome::unanswered, -1};
            std::this_thread::sleep_for(milliseconds(20));
        }
    }
}
