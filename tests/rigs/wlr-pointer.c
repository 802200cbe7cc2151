// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// A pointer for the sway tests, which run without input devices: a virtual pointer of
// wlroots' own protocol, driven step by step, each step a frame of its own.
//
//   wlr-pointer WIDTH HEIGHT STEP...
//     move X Y   puts the pointer at (X, Y) of the output layout, WIDTH x HEIGHT logical pixels
//     down, up   presses or releases the left button
//     wait MS    lets MS milliseconds pass
//
// Exit status: 0 done, 1 bad arguments, 2 no Wayland display, 3 no virtual pointer offered.
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;

static void onGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void onGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

static uint32_t nowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static void sleepMs(long ms) {
    struct timespec span = {ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&span, NULL);
}

static int number(const char* text, long* value) {
    char* end = NULL;
    *value = strtol(text, &end, 10);
    return end != text && *end == '\0' && *value >= 0;
}

int main(int argc, char** argv) {
    long width = 0, height = 0;
    if (argc < 3 || !number(argv[1], &width) || !number(argv[2], &height) || !width || !height) {
        fputs("usage: wlr-pointer WIDTH HEIGHT [move X Y|down|up|wait MS]...\n", stderr);
        return 1;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fputs("wlr-pointer: no Wayland display\n", stderr);
        return 2;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fputs("wlr-pointer: the compositor offers no virtual pointer\n", stderr);
        return 3;
    }
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    for (int i = 3; i < argc; ++i) {
        long x = 0, y = 0, ms = 0;
        if (strcmp(argv[i], "move") == 0 && i + 2 < argc && number(argv[i + 1], &x) &&
            number(argv[i + 2], &y)) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), (uint32_t)x, (uint32_t)y,
                                                    (uint32_t)width, (uint32_t)height);
            i += 2;
        } else if (strcmp(argv[i], "down") == 0 || strcmp(argv[i], "up") == 0) {
            zwlr_virtual_pointer_v1_button(pointer, nowMs(), BTN_LEFT,
                                           strcmp(argv[i], "down") == 0
                                               ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (strcmp(argv[i], "wait") == 0 && i + 1 < argc && number(argv[i + 1], &ms)) {
            sleepMs(ms);
            ++i;
            continue;
        } else {
            fprintf(stderr, "wlr-pointer: bad step '%s'\n", argv[i]);
            return 1;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
