// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include "platform/Sound.h"

// Silence: machines without a sound device, and tests.
class NullSound : public Sound {
public:
    void play(Event) override {}
};
