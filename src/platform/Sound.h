// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#pragma once

#include <memory>

// Short feedback sounds from the desktop's sound theme. Playing never blocks and never fails
// visibly: without a sound server the call is silent.
class Sound {
public:
    enum class Event {
        complete, // an action finished, such as a copy
        message,  // something needs attention
    };

    virtual ~Sound() = default;
    virtual void play(Event event) = 0;
};
