// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "app/InstanceChannel.h"

// Short ways of writing the messages that launches send.
inline InstanceMessage message(AppRequest::Action action, CaptureKind kind,
                               const QStringList& files, const QByteArray& token = {}) {
    return {{action, kind, files}, token};
}

inline InstanceMessage openMessage(const QStringList& files) {
    return message(AppRequest::Action::open, CaptureKind::area, files);
}
