/*
 * Picks the sound back-end at the first call and shares that object with later callers:
 * libcanberra if built in, allowed and given a device, otherwise silence.
 */
#include "platform/Sound.h"
#include "platform/PlatformChoice.h"
#include "platform/null/NullSound.h"

#ifdef PM_HAVE_CANBERRA
#include "platform/canberra/CanberraSound.h"
#endif

std::shared_ptr<Sound> Sound::system() {
    static const std::shared_ptr<Sound> chosen = []() -> std::shared_ptr<Sound> {
#ifdef PM_HAVE_CANBERRA
        if (!nullPlatformForced() && CanberraSound::deviceAvailable())
            return std::make_shared<CanberraSound>();
#endif
        return std::make_shared<NullSound>();
    }();
    return chosen;
}
