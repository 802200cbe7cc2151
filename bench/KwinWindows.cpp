// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// KWin's windows as a task bar sees them, through org_kde_plasma_window_management: KWin adds a
// window there once it manages it, mapped. Escape goes through org_kde_kwin_fake_input. Both
// are restricted: KWin offers them to this program only when a desktop file names it
// (tests/rigs/kdesession.sh --trust, which run-in-desktop.sh passes).
#include "DesktopWindows.h"

#include "fake-input-client.h"
#include "plasma-window-management-client.h"

#include <wayland-client.h>

#include <cstring>
#include <map>

namespace bench {

namespace {

// Keeps a copy of KWin's window list in a map of entries, which Wayland events fill in while a
// roundtrip runs. The constructor first binds the two globals and then subscribes to the windows;
// onWindow adds an entry for each one announced, and the entry's own listener stores its details.
// Events are handled only inside wl_display_roundtrip, so list() makes one before it copies the
// entries out. The actions make one after each request, so that KWin has handled it before they go
// on.
constexpr std::uint32_t escapeKey = 1; // evdev KEY_ESC

struct Entry {
    org_kde_plasma_window* proxy = nullptr;
    std::uint32_t id = 0;
    std::string title;
    pid_t pid = 0;
    int width = 0;
    int height = 0;
    // Set by the initial_state event; until then the fields above may still hold their defaults.
    bool told = false;
    // The entry stays in the map after its window has gone, so list() and find() must both skip
    // it.
    bool unmapped = false;
};

// `data` is the Entry that onWindow gave to the proxy's listener.
Entry& entryOf(void* data) {
    return *static_cast<Entry*>(data);
}

void onTitle(void* data, org_kde_plasma_window*, const char* title) {
    // Copied, because the event's string is only valid during the callback.
    entryOf(data).title = title ? title : "";
}
// libwayland aborts on an event whose listener slot is null, so events of no interest need an
// empty handler too.
void onState(void*, org_kde_plasma_window*, std::uint32_t) {}
void onAppId(void*, org_kde_plasma_window*, const char*) {}
void onDesktop(void*, org_kde_plasma_window*, std::int32_t) {}
void onText(void*, org_kde_plasma_window*, const char*) {}
void onUnmapped(void* data, org_kde_plasma_window*) {
    entryOf(data).unmapped = true;
}
void onInitialState(void* data, org_kde_plasma_window*) {
    entryOf(data).told = true;
}
void onParent(void*, org_kde_plasma_window*, org_kde_plasma_window*) {}
void onGeometry(void* data, org_kde_plasma_window*, std::int32_t, std::int32_t, std::uint32_t width,
                std::uint32_t height) {
    entryOf(data).width = int(width);
    entryOf(data).height = int(height);
}
void onIcon(void*, org_kde_plasma_window*) {}
void onPid(void* data, org_kde_plasma_window*, std::uint32_t pid) {
    entryOf(data).pid = pid_t(pid);
}

// Slots not named here stay null, which holds only while the version bound in onGlobal sends no
// events for them. Binding a higher one may need more handlers.
org_kde_plasma_window_listener windowListener() {
    org_kde_plasma_window_listener listener{};
    listener.title_changed = onTitle;
    listener.app_id_changed = onAppId;
    listener.state_changed = onState;
    listener.virtual_desktop_changed = onDesktop;
    listener.themed_icon_name_changed = onText;
    listener.unmapped = onUnmapped;
    listener.initial_state = onInitialState;
    listener.parent_window = onParent;
    listener.geometry = onGeometry;
    listener.icon_changed = onIcon;
    listener.pid_changed = onPid;
    listener.virtual_desktop_entered = onText;
    listener.virtual_desktop_left = onText;
    return listener;
}
// libwayland keeps the pointer and not a copy, so the listener has to outlive every proxy.
const org_kde_plasma_window_listener listenerOfWindows = windowListener();

class KwinWindows final : public DesktopWindows {
public:
    KwinWindows()
        : display(wl_display_connect(nullptr)) {
        if (!display)
            return;
        registry = wl_display_get_registry(display);
        static const wl_registry_listener registryListener{onGlobal, onGlobalRemove};
        wl_registry_add_listener(registry, &registryListener, this);
        // The globals are announced during this roundtrip; without it both pointers tested next
        // would still be null.
        wl_display_roundtrip(display);
        if (!management || !fakeInput)
            return;
        static const org_kde_plasma_window_management_listener managementListener = [] {
            org_kde_plasma_window_management_listener listener{};
            listener.show_desktop_changed = onShowDesktop;
            listener.window = onWindow;
            return listener;
        }();
        // Added before the next roundtrip, since events that arrive with no listener are dropped.
        org_kde_plasma_window_management_add_listener(management, &managementListener, this);
        org_kde_kwin_fake_input_authenticate(fakeInput, "DesktopBench", "Pixelmarque benchmarks");
        wl_display_roundtrip(display);
    }
    ~KwinWindows() override {
        if (display)
            wl_display_disconnect(display);
    }
    // The listeners hold `this`, and a copy would disconnect the same display twice.
    KwinWindows(const KwinWindows&) = delete;
    KwinWindows& operator=(const KwinWindows&) = delete;

    bool ok() const override { return management && fakeInput; }

    std::optional<std::vector<ShownWindow>> list() override {
        // ok() comes first because it also implies a connected display. A negative roundtrip means
        // the connection failed, which is reported as no answer and not as an empty list.
        if (!ok() || wl_display_roundtrip(display) < 0)
            return std::nullopt;
        std::vector<ShownWindow> shown;
        // A window announced during the roundtrip above has only just been asked for its details,
        // so it shows up from the next call on.
        for (const auto& [id, entry] : entries)
            if (entry->told && !entry->unmapped)
                shown.push_back(
                    {std::to_string(id), entry->pid, entry->title, entry->width, entry->height});
        return shown;
    }

    void pressEscape(const ShownWindow& window) override {
        if (Entry* entry = find(window)) {
            // The first value selects the state bits to change and the second gives their new
            // values, so passing ACTIVE twice switches that bit on and leaves the others alone.
            org_kde_plasma_window_set_state(entry->proxy,
                                            ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE,
                                            ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE);
            // The key names no window and goes where the focus is, so the activation has to be
            // handled first.
            wl_display_roundtrip(display);
        }
        // 1 presses the key and 0 releases it.
        for (const std::uint32_t pressed : {1u, 0u}) {
            org_kde_kwin_fake_input_keyboard_key(fakeInput, escapeKey, pressed);
            wl_display_roundtrip(display);
        }
    }

    void close(const ShownWindow& window) override {
        if (Entry* entry = find(window)) {
            org_kde_plasma_window_close(entry->proxy);
            wl_display_roundtrip(display);
        }
    }

private:
    // Ids are compared as list() wrote them, in decimal: 42 matches "42". Null when the window is
    // unknown or already unmapped.
    Entry* find(const ShownWindow& window) {
        for (const auto& [id, entry] : entries)
            if (std::to_string(id) == window.id && !entry->unmapped)
                return entry.get();
        return nullptr;
    }

    // Version 4 of the fake input has keyboard keys; version 8 of the window management all
    // that is read here.
    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version) {
        auto* self = static_cast<KwinWindows*>(data);
        // Binding above the offered version is a protocol error, so an older global is left
        // unbound and ok() stays false. A newer one is still bound at the fixed version: an offer
        // of 16 gives 8.
        if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
            self->fakeInput = static_cast<org_kde_kwin_fake_input*>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
        else if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) == 0 &&
                 version >= 8)
            self->management = static_cast<org_kde_plasma_window_management*>(
                wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, 8));
    }
    static void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
    static void onShowDesktop(void*, org_kde_plasma_window_management*, std::uint32_t) {}
    static void onWindow(void* data, org_kde_plasma_window_management* management,
                         std::uint32_t id) {
        auto* self = static_cast<KwinWindows*>(data);
        auto entry = std::make_unique<Entry>();
        entry->id = id;
        entry->proxy = org_kde_plasma_window_management_get_window(management, id);
        // The listener gets the Entry's heap address, which stays the same when the unique_ptr
        // moves into the map.
        org_kde_plasma_window_add_listener(entry->proxy, &listenerOfWindows, entry.get());
        self->entries[id] = std::move(entry);
    }

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    org_kde_plasma_window_management* management = nullptr;
    org_kde_kwin_fake_input* fakeInput = nullptr;
    std::map<std::uint32_t, std::unique_ptr<Entry>> entries;
};

} // namespace

std::unique_ptr<DesktopWindows> kwinWindows() {
    return std::make_unique<KwinWindows>();
}

} // namespace bench
