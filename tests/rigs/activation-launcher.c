// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

// A launcher for the tests, as a dock, a menu or a terminal is one: a small Wayland window that
// runs a command when the user presses a key in it, and hands the command an activation token
// (xdg-activation-v1) asked for with that key press, so that the window the command shows may
// take the focus from it.
//
//   activation-launcher COMMAND [ARGUMENT...]
//
// In its window, key 1 asks the compositor for a token with the press's serial and runs the
// command with XDG_ACTIVATION_TOKEN set to it; key 2 runs it with a made-up token; key 3 runs it
// without any. It prints a line for each step on standard output: "focused" once its window has
// the keyboard, "token TEXT" when a token came, "ran PID", then "exit PID STATUS" when the command
// ends. It runs until it is stopped (SIGTERM); a command still running then gets SIGTERM too.
//
// Exit status: 1 bad arguments, 2 no Wayland display, 3 a protocol is missing.
#define _GNU_SOURCE
#include "xdg-activation-v1-client.h"
#include "xdg-shell-client.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

enum { width = 240, height = 160, keyOne = 2, keyTwo = 3, keyThree = 4 };

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct wl_seat* seat;
static struct xdg_wm_base* wmBase;
static struct xdg_activation_v1* activation;
static struct wl_surface* surface;
static struct wl_buffer* buffer;
static char** command;
static volatile sig_atomic_t stopping;

static void onGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
        wmBase = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    else if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void onGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

static void onPing(void* data, struct xdg_wm_base* base, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wmBaseListener = {onPing};

static void onSurfaceConfigure(void* data, struct xdg_surface* xdgSurface, uint32_t serial) {
    (void)data;
    xdg_surface_ack_configure(xdgSurface, serial);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, width, height);
    wl_surface_commit(surface);
}

static const struct xdg_surface_listener surfaceListener = {onSurfaceConfigure};

static void onToplevelConfigure(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h,
                                struct wl_array* states) {
    (void)data;
    (void)toplevel;
    (void)w;
    (void)h;
    (void)states;
}

static void onToplevelClose(void* data, struct xdg_toplevel* toplevel) {
    (void)data;
    (void)toplevel;
}

// Bound at version 1: the later events (configure_bounds, wm_capabilities) never come.
static const struct xdg_toplevel_listener toplevelListener = {.configure = onToplevelConfigure,
                                                              .close = onToplevelClose};

static void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void say(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
    putchar('\n');
    fflush(stdout);
}

static void run(const char* token) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Ends with the launcher, which the tests stop by its PID, if it has not ended before.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (token)
            setenv("XDG_ACTIVATION_TOKEN", token, 1);
        else
            unsetenv("XDG_ACTIVATION_TOKEN");
        unsetenv("DESKTOP_STARTUP_ID");
        execvp(command[0], command);
        _exit(127);
    }
    say("ran %d", (int)pid);
}

static void onTokenDone(void* data, struct xdg_activation_token_v1* token, const char* text) {
    (void)data;
    say("token %s", text);
    xdg_activation_token_v1_destroy(token);
    run(text);
}

static const struct xdg_activation_token_v1_listener tokenListener = {onTokenDone};

static void onKeymap(void* data, struct wl_keyboard* keyboard, uint32_t format, int32_t fd,
                     uint32_t size) {
    (void)data;
    (void)keyboard;
    (void)format;
    (void)size;
    close(fd);
}

static void onEnter(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                    struct wl_surface* entered, struct wl_array* keys) {
    (void)data;
    (void)keyboard;
    (void)serial;
    (void)entered;
    (void)keys;
    say("focused");
}

static void onLeave(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                    struct wl_surface* left) {
    (void)data;
    (void)keyboard;
    (void)serial;
    (void)left;
    say("unfocused");
}

// A token is asked for on the press, with its serial, as a launcher does for the click or key
// that starts a program.
static void onKey(void* data, struct wl_keyboard* keyboard, uint32_t serial, uint32_t time,
                  uint32_t key, uint32_t state) {
    (void)data;
    (void)keyboard;
    (void)time;
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED)
        return;
    if (key == keyOne) {
        struct xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation);
        xdg_activation_token_v1_add_listener(token, &tokenListener, NULL);
        xdg_activation_token_v1_set_serial(token, serial, seat);
        xdg_activation_token_v1_set_surface(token, surface);
        xdg_activation_token_v1_commit(token);
    } else if (key == keyTwo) {
        run("forged-token-0123456789");
    } else if (key == keyThree) {
        run(NULL);
    }
}

static void onModifiers(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                        uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    (void)data;
    (void)keyboard;
    (void)serial;
    (void)depressed;
    (void)latched;
    (void)locked;
    (void)group;
}

// The seat is bound at version 1: no repeat_info.
static const struct wl_keyboard_listener keyboardListener = {
    .keymap = onKeymap, .enter = onEnter, .leave = onLeave, .key = onKey, .modifiers = onModifiers};

static struct wl_buffer* makeBuffer(void) {
    const int stride = width * 4, size = stride * height;
    const int fd = memfd_create("activation-launcher", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return NULL;
    uint32_t* pixels = mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        return NULL;
    for (int i = 0; i < width * height; ++i)
        pixels[i] = 0xff2c5f7f;
    munmap(pixels, (size_t)size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer* made =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return made;
}

static void onTerm(int signal) {
    (void)signal;
    stopping = 1;
}

static void reapChildren(void) {
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
        say("exit %d %d", (int)pid, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: activation-launcher COMMAND [ARGUMENT...]\n");
        return 1;
    }
    command = argv + 1;
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "activation-launcher: no Wayland display\n");
        return 2;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (!compositor || !shm || !seat || !wmBase || !activation || !(buffer = makeBuffer())) {
        fprintf(stderr, "activation-launcher: the compositor lacks a protocol it needs\n");
        return 3;
    }
    xdg_wm_base_add_listener(wmBase, &wmBaseListener, NULL);
    wl_keyboard_add_listener(wl_seat_get_keyboard(seat), &keyboardListener, NULL);
    surface = wl_compositor_create_surface(compositor);
    struct xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
    xdg_surface_add_listener(xdgSurface, &surfaceListener, NULL);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, NULL);
    xdg_toplevel_set_title(toplevel, "activation-launcher");
    xdg_toplevel_set_app_id(toplevel, "activation-launcher");
    wl_surface_commit(surface);

    signal(SIGTERM, onTerm);
    signal(SIGINT, onTerm);
    struct pollfd wayland = {wl_display_get_fd(display), POLLIN, 0};
    while (!stopping) {
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        wl_display_flush(display);
        const int ready = poll(&wayland, 1, 100);
        if (ready > 0) {
            if (wl_display_read_events(display) != 0)
                break;
        } else {
            wl_display_cancel_read(display);
            if (ready < 0 && errno != EINTR)
                break;
        }
        if (wl_display_dispatch_pending(display) < 0)
            break;
        reapChildren();
    }
    reapChildren();
    wl_display_disconnect(display);
    return 0;
}
