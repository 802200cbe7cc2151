// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/canberra/CanberraSound.h"

#include <QDir>
#include <QFileInfo>

#include <canberra.h>
#include <dlfcn.h>

namespace {

// ALSA prints every failure to standard error through this hook unless a handler is set. The
// library is loaded by libcanberra's ALSA driver only when a sound plays, so it is reached by
// name here rather than linked.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void muteAlsaErrors() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa)
        return;
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set)
        set(silentAlsaError);
}

const char* eventId(Sound::Event event) {
    return event == Sound::Event::complete ? "complete" : "message";
}

} // namespace

CanberraSound::CanberraSound() {
    muteAlsaErrors();
    if (ca_context_create(&context) != CA_SUCCESS) {
        context = nullptr;
        return;
    }
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Pixelmarque",
                            CA_PROP_APPLICATION_ID, "pixelmarque", nullptr);
}

CanberraSound::~CanberraSound() {
    if (context)
        ca_context_destroy(context);
}

void CanberraSound::play(Event event) {
    if (!context)
        return;
    // Asynchronous: the call returns before the sound ends. Its result does not matter.
    ca_context_play(context, 0, CA_PROP_EVENT_ID, eventId(event), nullptr);
}

bool CanberraSound::deviceAvailable() {
    if (!QDir(QStringLiteral("/dev/snd"))
             .entryList({QStringLiteral("pcm*")}, QDir::System)
             .isEmpty())
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && (QFileInfo::exists(runtime + QStringLiteral("/pulse/native")) ||
                                  QFileInfo::exists(runtime + QStringLiteral("/pipewire-0")));
}
