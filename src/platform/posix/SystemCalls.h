// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <QByteArrayView>
#include <QString>

// The few POSIX and Linux calls the modules above need, each written once.
namespace SystemCalls {

// A short French description of `error` (an errno value) for an alert, without a capital or a
// full stop; the system's own words for the rare ones.
QString describe(int error);

// Writes all of `bytes` to `fd`, going on after interruptions and short writes. 0 on success,
// otherwise the errno of the failed write.
int writeAll(int fd, QByteArrayView bytes);

// Whether this process may open `path` for `mode` (R_OK, W_OK, X_OK) by its effective ids, as
// the kernel would judge an open; errno tells why not.
bool mayAccess(const QString& path, int mode);

// Takes the exclusive advisory lock (flock) on `fd` without waiting; false with errno set
// (EWOULDBLOCK when another holds it).
bool tryLockExclusive(int fd);

// Whether the process at the other end of the connected Unix socket `fd` runs as our user.
bool peerIsThisUser(int fd);

// Hands freed heap pages back to the system, so that a closed editor's images stop counting
// against the app's resident size.
void returnFreeMemory();

} // namespace SystemCalls
