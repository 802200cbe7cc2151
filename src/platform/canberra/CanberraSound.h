// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/Sound.h"

struct ca_context;

// The freedesktop theme sounds through libcanberra. Debian's libcanberra plays through ALSA,
// which reports a missing device on standard error: that noise is muted, and every error is
// treated as silence.
class CanberraSound : public Sound {
public:
    CanberraSound();
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void play(Event event) override;

    // Whether this machine has anything a sound could be played on: a sound card or a
    // PulseAudio/PipeWire socket.
    static bool deviceAvailable();

private:
    ca_context* context = nullptr;
};
