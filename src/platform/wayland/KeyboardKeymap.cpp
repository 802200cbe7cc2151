// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "platform/wayland/KeyboardKeymap.h"

#include "platform/posix/FileDescriptor.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using Context = std::unique_ptr<xkb_context, decltype(&xkb_context_unref)>;

// Null when xkbcommon cannot make a context; callers check before use.
Context newContext() {
    return {xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref};
}

// Takes over the caller's reference, which the last copy releases. Null is handled apart because a
// shared_ptr built from null with a deleter would still call that deleter.
std::shared_ptr<xkb_keymap> adopt(xkb_keymap* keymap) {
    if (!keymap)
        return nullptr;
    return {keymap, &xkb_keymap_unref};
}

// The keymap text the compositor sends for the first seat's keyboard. A seat without a keyboard
// sends none.
class SeatKeymapReader {
public:
    explicit SeatKeymapReader(wl_display* connection)
        : display(connection) {}
    // The listeners are registered with `this` as their data, so the object must stay at one
    // address while events can arrive.
    SeatKeymapReader(const SeatKeymapReader&) = delete;
    SeatKeymapReader& operator=(const SeatKeymapReader&) = delete;

    // Objects go in the reverse order of their creation, and all of them before the display is
    // disconnected, which the proxies still refer to.
    ~SeatKeymapReader() {
        if (keyboard)
            wl_keyboard_destroy(keyboard);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
    }

    // Meant for one call per object: a second would overwrite `registry` without destroying the
    // first. Each roundtrip runs the static handlers below, and each of them sends the request
    // that the next round answers. An empty result stands for a lost connection, no seat, no
    // keyboard or an unusable keymap alike.
    std::string read() {
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &registryListener, this);
        // The globals, then the seat's capabilities, then the keyboard's keymap.
        for (int round = 0; round < 3 && text.empty(); ++round)
            if (wl_display_roundtrip(display) < 0)
                return {};
        return text;
    }

private:
    static void global(void* data, wl_registry* registry, std::uint32_t name,
                       const char* interface, std::uint32_t) {
        auto* self = static_cast<SeatKeymapReader*>(data);
        if (self->seat || std::strcmp(interface, wl_seat_interface.name) != 0)
            return;
        // Bound at version 1, which keeps later events away. From version 4 on, a keyboard also
        // reports its repeat rate, and keyboardListener has a null entry for that event, so
        // raising the version means adding a handler.
        self->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(self->seat, &seatListener, self);
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}

    static void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
        auto* self = static_cast<SeatKeymapReader*>(data);
        // Capabilities can be announced again when devices come and go; the first keyboard is
        // kept, so the destructor has just one to destroy.
        if (self->keyboard || !(capabilities & WL_SEAT_CAPABILITY_KEYBOARD))
            return;
        self->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(self->keyboard, &keyboardListener, self);
    }
    static void seatName(void*, wl_seat*, const char*) {}

    static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size) {
        // Owned before any check, so that the early returns close the descriptor too.
        const FileDescriptor owned(fd);
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0)
            return;
        // The text is copied out because the mapping ends with this handler. strnlen stops at the
        // zero or at `size`: six bytes holding "abcde" and its zero give five characters, and a
        // text without a zero is not read past the mapping.
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, owned.get(), 0);
        if (mapped == MAP_FAILED)
            return;
        // The text ends with its terminating zero, which the size counts.
        static_cast<SeatKeymapReader*>(data)->text.assign(static_cast<const char*>(mapped),
                                                          strnlen(static_cast<const char*>(mapped), size));
        munmap(mapped, size);
    }
    static void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    static void leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
    static void key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {}
    static void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t, std::uint32_t) {}

    static constexpr wl_registry_listener registryListener{&global, &globalRemove};
    static constexpr wl_seat_listener seatListener{&capabilities, &seatName};
    static constexpr wl_keyboard_listener keyboardListener{&keymap, &enter, &leave,
                                                           &key,    &modifiers, nullptr};

    wl_display* display;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::string text;
};

// Opens a connection of its own, so the blocking roundtrips handle only the reader's events. Empty
// when no compositor can be reached.
std::string compositorKeymapText() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return {};
    // The temporary reader is destroyed at the end of this statement, hence before the disconnect
    // below.
    std::string text = SeatKeymapReader(display).read();
    wl_display_disconnect(display);
    return text;
}

} // namespace

// Both factories below hand over a keymap that is not null, and shiftedDigitName uses it
// unchecked.
KeyboardKeymap::KeyboardKeymap(std::shared_ptr<xkb_keymap> compiled)
    : keymap(std::move(compiled)) {}

// Prefers the compositor's keymap. Without a text, or with one that does not compile, it falls
// back to xkbcommon's default names, which the XKB_DEFAULT_* environment variables can set and
// which may differ from the layout in use. The context may go at return, as a keymap holds its own
// reference to it.
std::optional<KeyboardKeymap> KeyboardKeymap::ofSession() {
    const Context context = newContext();
    if (!context)
        return std::nullopt;
    std::shared_ptr<xkb_keymap> compiled;
    if (const std::string text = compositorKeymapText(); !text.empty())
        compiled = adopt(xkb_keymap_new_from_string(context.get(), text.c_str(),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!compiled)
        compiled =
            adopt(xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!compiled)
        return std::nullopt;
    return KeyboardKeymap(std::move(compiled));
}

std::optional<KeyboardKeymap> KeyboardKeymap::ofLayout(const char* layout, const char* variant) {
    const Context context = newContext();
    if (!context)
        return std::nullopt;
    // The fields are rules, model, layout, variant and options. The null ones take xkbcommon's
    // defaults, so options from the environment can still apply.
    const xkb_rule_names names{nullptr, nullptr, layout, variant, nullptr};
    std::shared_ptr<xkb_keymap> compiled =
        adopt(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!compiled)
        return std::nullopt;
    return KeyboardKeymap(std::move(compiled));
}

// Presses the digit's key with Shift on a simulated keyboard and gives the keysym's name, not its
// character: 2 is "at" on a US layout and "2" on a French AZERTY one. Empty when the key or the
// layout yields nothing.
QString KeyboardKeymap::shiftedDigitName(int digit) const {
    if (digit < 0 || digit > 9)
        return {};
    // The evdev codes of the top row run KEY_1 = 2 … KEY_9 = 10, KEY_0 = 11; xkbcommon's key
    // codes are 8 above them.
    const xkb_keycode_t key = (digit == 0 ? 11 : digit + 1) + 8;
    // A fresh state has no modifier held or locked and the first layout active, so the answer does
    // not depend on what the user is pressing.
    const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(
        xkb_state_new(keymap.get()), &xkb_state_unref);
    if (!state)
        return {};
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    if (shift == XKB_MOD_INVALID)
        return {};
    // The mask wants a bit, while the lookup gave an index. Shift goes in as held down; latched
    // and locked modifiers and the layouts stay at zero.
    xkb_state_update_mask(state.get(), 1u << shift, 0, 0, 0, 0, 0);
    // Gives no symbol also when the key produces several at once.
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state.get(), key);
    if (symbol == XKB_KEY_NoSymbol)
        return {};
    std::array<char, 64> name{};
    if (xkb_keysym_get_name(symbol, name.data(), name.size()) <= 0)
        return {};
    return QString::fromLatin1(name.data());
}
