// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "app/AppRequest.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Where the running instance of this user's session listens, and the lock under which a launch
// decides whether it becomes that instance.
struct InstanceAddress {
    // A file path, or a name in the abstract namespace when it starts with '@'.
    QByteArray socket;
    // Empty when no safe lock file could be had: the launch then goes ahead without one.
    QByteArray lock;

    // $XDG_RUNTIME_DIR/pixelmarque/instance with its lock beside it, in a folder only we can enter.
    // Without a usable runtime directory, the abstract name pixelmarque-<uid> and a lock file in
    // /tmp that must be ours.
    static InstanceAddress forThisSession();
};

// What a launch hands to the running instance.
struct InstanceMessage {
    AppRequest request;
    // The launch's DESKTOP_STARTUP_ID or XDG_ACTIVATION_TOKEN, with which the instance may bring
    // its window to the front; empty when there is none.
    QByteArray activationToken;

    bool operator==(const InstanceMessage&) const = default;
};

// The byte the instance answers once it has taken a message in.
constexpr char instanceAck = '\x06';

// A message on the socket is its size in four bytes, most significant first, then its body.
// Bodies larger than this are refused unread.
constexpr quint32 maxInstanceMessageSize = 8 * 1024 * 1024;

// The body of a message. Empty when the message would be larger than the limit.
QByteArray encodeInstanceMessage(const InstanceMessage& message);

// Strict: anything unknown, truncated, trailing or out of range gives nothing.
std::optional<InstanceMessage> decodeInstanceMessage(QByteArrayView body);
