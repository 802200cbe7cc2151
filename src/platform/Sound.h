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

    // The back-end for this machine, chosen once: libcanberra when it was built in and a sound
    // device exists, otherwise silence. PIXELMARQUE_PLATFORM=null forces silence.
    static std::shared_ptr<Sound> system();
};
