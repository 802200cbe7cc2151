// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// What the KDE tests do on KWin as a user would, through two of its restricted Wayland
// protocols, which KWin offers only to programs whose desktop file lists them in
// X-KDE-Wayland-Interfaces (tests/rigs/kdesession.sh writes one for this executable):
//
//   kwin-tool keys CHORD...   presses real keys through org_kde_kwin_fake_input, e.g.
//                             `kwin-tool keys ctrl+shift+2 escape`: each chord's keys go down in
//                             order and up in reverse, chord after chord; KWin routes them
//                             through its global shortcuts and to the focused window alike. A
//                             key is a name below or an evdev code.
//   kwin-tool move X Y        puts the pointer at (X, Y), in KWin's logical coordinates.
//   kwin-tool drag X1 Y1 X2 Y2
//                             presses the left button at (X1, Y1), moves to (X2, Y2) in steps
//                             as a hand does, and releases it there.
//   kwin-tool windows         prints the windows KWin shows, as a task bar sees them through
//                             org_kde_plasma_window_management, one a line:
//                             PID active|- WIDTHxHEIGHT+X+Y APP_ID TITLE
//
// Exit status: 0 done, 1 bad arguments, 2 no Wayland display, 3 the protocol is not offered to
// this program, 4 KWin did not tell everything.
#include "fake-input-client.h"
#include "plasma-window-management-client.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

enum { maxChord = 8, maxWindows = 256, roundTripsAllowed = 50 };

struct keyName {
    const char* name;
    int code;
};

// evdev codes (linux/input-event-codes.h) of the keys the tests press.
static const struct keyName keyNames[] = {
    {"escape", 1}, {"1", 2},    {"2", 3},      {"3", 4},       {"4", 5},
    {"q", 16},     {"w", 17},   {"c", 46},     {"return", 28}, {"ctrl", 29},
    {"shift", 42}, {"alt", 56}, {"space", 57}, {"super", 125},
};

struct window {
    struct org_kde_plasma_window* proxy;
    char* title;
    char* appId;
    unsigned pid;
    unsigned state;
    int x, y;
    unsigned width, height;
    int told; // KWin has sent the whole initial state
    int unmapped;
};

static struct org_kde_kwin_fake_input* fakeInput;
static struct org_kde_plasma_window_management* windowManagement;
static struct window windows[maxWindows];
static int windowCount;

// Keyboard keys came with version 4 of the fake input; version 8 of the window management has
// everything printed here (the initial state's end came with 4, the geometry with 6).
static void onGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
    else if (strcmp(interface, org_kde_plasma_window_management_interface.name) == 0 &&
             version >= 8)
        windowManagement =
            wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, 8);
}

static void onGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

static int keyCode(const char* key) {
    for (size_t i = 0; i < sizeof keyNames / sizeof keyNames[0]; ++i)
        if (strcmp(keyNames[i].name, key) == 0)
            return keyNames[i].code;
    char* end = NULL;
    const long code = strtol(key, &end, 10);
    if (end == key || *end != '\0' || code <= 0 || code > 767)
        return -1;
    return (int)code;
}

// Splits "ctrl+shift+2" into codes; the count, or -1 for a key not known.
static int chordCodes(const char* chord, int codes[maxChord]) {
    char copy[256];
    if (strlen(chord) >= sizeof copy)
        return -1;
    strcpy(copy, chord);
    int count = 0;
    for (char* key = strtok(copy, "+"); key; key = strtok(NULL, "+")) {
        if (count == maxChord || (codes[count] = keyCode(key)) < 0)
            return -1;
        ++count;
    }
    return count > 0 ? count : -1;
}

static int pressKeys(struct wl_display* display, int count, char** chords) {
    if (!fakeInput) {
        fprintf(stderr, "kwin-tool: org_kde_kwin_fake_input 4 is not offered to this program\n");
        return 3;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "kwin-tool", "Pixelmarque tests");
    for (int i = 0; i < count; ++i) {
        int codes[maxChord];
        const int keys = chordCodes(chords[i], codes);
        // One round trip per key: KWin has handled each before the next is sent.
        for (int k = 0; k < keys; ++k) {
            org_kde_kwin_fake_input_keyboard_key(fakeInput, (uint32_t)codes[k], 1);
            wl_display_roundtrip(display);
        }
        for (int k = keys - 1; k >= 0; --k) {
            org_kde_kwin_fake_input_keyboard_key(fakeInput, (uint32_t)codes[k], 0);
            wl_display_roundtrip(display);
        }
    }
    return 0;
}

static void replaceText(char** field, const char* text) {
    free(*field);
    *field = strdup(text ? text : "");
}

static void onTitle(void* data, struct org_kde_plasma_window* proxy, const char* title) {
    (void)proxy;
    replaceText(&((struct window*)data)->title, title);
}

static void onAppId(void* data, struct org_kde_plasma_window* proxy, const char* appId) {
    (void)proxy;
    replaceText(&((struct window*)data)->appId, appId);
}

static void onState(void* data, struct org_kde_plasma_window* proxy, uint32_t flags) {
    (void)proxy;
    ((struct window*)data)->state = flags;
}

static void onDesktop(void* data, struct org_kde_plasma_window* proxy, int32_t number) {
    (void)data;
    (void)proxy;
    (void)number;
}

static void onText(void* data, struct org_kde_plasma_window* proxy, const char* text) {
    (void)data;
    (void)proxy;
    (void)text;
}

static void onUnmapped(void* data, struct org_kde_plasma_window* proxy) {
    (void)proxy;
    ((struct window*)data)->unmapped = 1;
}

static void onInitialState(void* data, struct org_kde_plasma_window* proxy) {
    (void)proxy;
    ((struct window*)data)->told = 1;
}

static void onParent(void* data, struct org_kde_plasma_window* proxy,
                     struct org_kde_plasma_window* parent) {
    (void)data;
    (void)proxy;
    (void)parent;
}

static void onGeometry(void* data, struct org_kde_plasma_window* proxy, int32_t x, int32_t y,
                       uint32_t width, uint32_t height) {
    (void)proxy;
    struct window* window = data;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
}

static void onIcon(void* data, struct org_kde_plasma_window* proxy) {
    (void)data;
    (void)proxy;
}

static void onPid(void* data, struct org_kde_plasma_window* proxy, uint32_t pid) {
    (void)proxy;
    ((struct window*)data)->pid = pid;
}

static const struct org_kde_plasma_window_listener windowListener = {
    .title_changed = onTitle,
    .app_id_changed = onAppId,
    .state_changed = onState,
    .virtual_desktop_changed = onDesktop,
    .themed_icon_name_changed = onText,
    .unmapped = onUnmapped,
    .initial_state = onInitialState,
    .parent_window = onParent,
    .geometry = onGeometry,
    .icon_changed = onIcon,
    .pid_changed = onPid,
    .virtual_desktop_entered = onText,
    .virtual_desktop_left = onText,
};

static void onShowDesktop(void* data, struct org_kde_plasma_window_management* proxy,
                          uint32_t state) {
    (void)data;
    (void)proxy;
    (void)state;
}

static void onWindow(void* data, struct org_kde_plasma_window_management* proxy, uint32_t id) {
    (void)data;
    if (windowCount == maxWindows)
        return;
    struct window* window = &windows[windowCount++];
    window->proxy = org_kde_plasma_window_management_get_window(proxy, id);
    org_kde_plasma_window_add_listener(window->proxy, &windowListener, window);
}

static const struct org_kde_plasma_window_management_listener managementListener = {
    .show_desktop_changed = onShowDesktop,
    .window = onWindow,
};

static int allTold(void) {
    for (int i = 0; i < windowCount; ++i)
        if (!windows[i].told)
            return 0;
    return 1;
}

static int listWindows(struct wl_display* display) {
    if (!windowManagement) {
        fprintf(stderr,
                "kwin-tool: org_kde_plasma_window_management 8 is not offered to this program\n");
        return 3;
    }
    org_kde_plasma_window_management_add_listener(windowManagement, &managementListener, NULL);
    // The windows come on the first round trip, each one's state on the next ones.
    int trips = 0;
    do
        wl_display_roundtrip(display);
    while (!allTold() && ++trips < roundTripsAllowed);
    if (!allTold()) {
        fprintf(stderr, "kwin-tool: KWin did not tell the state of every window\n");
        return 4;
    }
    for (int i = 0; i < windowCount; ++i) {
        const struct window* window = &windows[i];
        if (window->unmapped)
            continue;
        printf("%u %s %ux%u%+d%+d %s %s\n", window->pid,
               (window->state & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE) ? "active" : "-",
               window->width, window->height, window->x, window->y,
               window->appId && *window->appId ? window->appId : "-",
               window->title ? window->title : "");
    }
    return 0;
}

// BTN_LEFT of linux/input-event-codes.h.
enum { leftButton = 0x110, dragSteps = 8 };

static void pointerAt(struct wl_display* display, double x, double y) {
    org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_double(x),
                                                    wl_fixed_from_double(y));
    wl_display_roundtrip(display);
}

// `count` numbers: (x, y) for a move, (x1, y1, x2, y2) for a drag.
static int movePointer(struct wl_display* display, int count, const double* at) {
    if (!fakeInput) {
        fprintf(stderr, "kwin-tool: org_kde_kwin_fake_input 4 is not offered to this program\n");
        return 3;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "kwin-tool", "Pixelmarque tests");
    pointerAt(display, at[0], at[1]);
    if (count == 2)
        return 0;
    org_kde_kwin_fake_input_button(fakeInput, leftButton, 1);
    wl_display_roundtrip(display);
    for (int step = 1; step <= dragSteps; ++step)
        pointerAt(display, at[0] + (at[2] - at[0]) * step / dragSteps,
                  at[1] + (at[3] - at[1]) * step / dragSteps);
    org_kde_kwin_fake_input_button(fakeInput, leftButton, 0);
    wl_display_roundtrip(display);
    return 0;
}

// Reads `count` numbers from `words`; 0 when one is not a number.
static int readNumbers(int count, char** words, double* numbers) {
    for (int i = 0; i < count; ++i) {
        char* end = NULL;
        numbers[i] = strtod(words[i], &end);
        if (end == words[i] || *end != '\0')
            return 0;
    }
    return 1;
}

int main(int argc, char** argv) {
    const int keys = argc >= 3 && strcmp(argv[1], "keys") == 0;
    const int list = argc == 2 && strcmp(argv[1], "windows") == 0;
    const int pointerCount = argc == 4 && strcmp(argv[1], "move") == 0   ? 2
                             : argc == 6 && strcmp(argv[1], "drag") == 0 ? 4
                                                                         : 0;
    double at[4];
    if ((!keys && !list && !pointerCount) ||
        (pointerCount && !readNumbers(pointerCount, argv + 2, at))) {
        fprintf(stderr, "usage: kwin-tool keys CHORD... (e.g. ctrl+shift+2) | kwin-tool move X Y"
                        " | kwin-tool drag X1 Y1 X2 Y2 | kwin-tool windows\n");
        return 1;
    }
    for (int i = 2; keys && i < argc; ++i) {
        int codes[maxChord];
        if (chordCodes(argv[i], codes) < 0) {
            fprintf(stderr, "kwin-tool: unknown key in '%s'\n", argv[i]);
            return 1;
        }
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin-tool: no Wayland display\n");
        return 2;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    const int status = keys           ? pressKeys(display, argc - 2, argv + 2)
                       : pointerCount ? movePointer(display, pointerCount, at)
                                      : listWindows(display);
    // Whatever was sent reaches KWin before the connection goes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return status;
}
