// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "app/InstanceChannel.h"

#include <QByteArray>

#include <chrono>

// The launching side of the single instance, in plain POSIX calls: it runs before any Qt
// application object exists, and a launch that only hands its request on must be quick.

constexpr std::chrono::milliseconds handOffTimeout{5000};

enum class HandOffResult {
    delivered,  // the instance took the message in
    noInstance, // nobody of ours listens
    unanswered, // something listens but did not take the message in time
};

// Sends a message body to the instance at `socket` and waits for its acknowledgement.
HandOffResult handOff(const QByteArray& socket, const QByteArray& body,
                      std::chrono::milliseconds timeout = handOffTimeout);

struct Election {
    enum class Outcome {
        handedOff,  // another process is the instance and took the message
        unanswered, // another process listens but did not take it
        noInstance, // nobody listens, and this process may not become the instance
        elected,    // this process is the instance
    };
    Outcome outcome = Outcome::noInstance;
    // With `elected`: the listening socket, now the caller's; -1 when this process could not
    // listen and runs on its own.
    int listeningSocket = -1;
};

// Hands the body to the running instance or, when none runs and `mayServe`, makes this process
// the instance. Under the election lock, so that of two launches at once exactly one becomes the
// instance and the other hands its message to it. A socket file left by a crashed instance
// is replaced, and so is an instance that closes the launch unanswered as it quits.
Election electInstance(const InstanceAddress& address, const QByteArray& body, bool mayServe,
                       std::chrono::milliseconds timeout = handOffTimeout);
