// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/posix/ReadyNotifier.h"

#include "platform/posix/FileDescriptor.h"

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Sends one readiness datagram to the socket that the environment names. Taking the name also
// unsets the variable, so a second take finds nothing and gives a notifier whose notifyReady
// returns true without sending. The target is checked only when notifyReady runs: a name that
// cannot be an address gives false there.
ReadyNotifier ReadyNotifier::takeFromEnvironment() {
    ReadyNotifier notifier(qgetenv("NOTIFY_SOCKET"));
    qunsetenv("NOTIFY_SOCKET");
    return notifier;
}

bool ReadyNotifier::notifyReady() const {
    if (target.isEmpty())
        return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Room for the path's terminating NUL, or the abstract name's leading one.
    if (target.size() >= qsizetype(sizeof address.sun_path) || target.contains('\0') ||
        (!target.startsWith('/') && !target.startsWith('@')))
        return false;
    std::memcpy(address.sun_path, target.constData(), size_t(target.size()));
    if (target.startsWith('@'))
        address.sun_path[0] = '\0';
    // The length marks where an abstract name ends, so a NUL counted after it would become part of
    // the name. "@abc" adds 4 to the offset, while "/a/b" adds 5 with its NUL.
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(target.size()) +
                                (target.startsWith('@') ? 0 : 1));
    const FileDescriptor channel(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!channel.isOpen())
        return false;
    static constexpr char ready[] = "READY=1";
    const ssize_t sent = ::sendto(channel.get(), ready, sizeof ready - 1, MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), size);
    return sent == ssize_t(sizeof ready - 1);
}
