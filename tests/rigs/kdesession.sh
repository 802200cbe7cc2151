# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# shellcheck shell=bash
# A private headless KDE Plasma session on Wayland for tests, to be sourced by bash scripts:
#
#   source tests/rigs/kdesession.sh
#   kdesession_start [--output WIDTHxHEIGHT] [--trust EXECUTABLE]... [--screenshots EXECUTABLE]...
#                    [--focus-stealing LEVEL]
#   some-program & session_track $!
#
# kdesession_start brings up KWin on its virtual back-end (software rendering, no input
# devices), a session bus of our own, pipewire, kded5 (the tray's StatusNotifierWatcher among
# its modules), xdg-desktop-portal-kde and xdg-desktop-portal reading a folder that holds only
# kde.portal; it points WAYLAND_DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR, HOME and the
# XDG folders at fresh places under $KDESESSION_DIR. KWin's global shortcuts (kglobalaccel) live
# inside KWin itself. Every process it starts is stopped by its PID when the shell exits, also on
# failure, through tests/rigs/session.sh; so are the services the bus starts on demand, which the
# bus names by PID.
#
# --trust lets an executable use KWin's restricted Wayland interfaces (org_kde_kwin_fake_input:
# key presses; org_kde_plasma_window_management: the windows, as a task bar sees them) through a
# desktop file that names it, as an installed program would have.
# --screenshots lets an executable take screenshots through KWin's org.kde.KWin.ScreenShot2,
# through a desktop file that lists the interface, as the installed capture tool's does. KWin
# reads the desktop files once, when it starts: what is allowed stays so for the session.
# --focus-stealing sets KWin's focus stealing prevention (0 none … 4 extreme); without it KWin
# keeps its default (1, low), as users have it.
#
# Call kdesession_start from the main shell, not inside $(...) or a pipeline. The library owns
# the EXIT trap; put extra clean-up in kdesession_on_exit (a function the caller may define).

# shellcheck source=tests/rigs/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

KDESESSION_DIR=""
KDESESSION_BUS_PID=""
# xdg-desktop-portal-kde, which shows the portal's dialogs.
KDESESSION_PORTAL_KDE_PID=""
session_on_exit_hook=kdesession_stop

# Prints a failure, with the tail of every log of the session when KDESESSION_VERBOSE is set,
# and exits 1.
kdesession_fail() {
    if [ -n "${KDESESSION_VERBOSE:-}" ]; then
        session_fail_with_logs "$KDESESSION_DIR" "$@"
    else
        session_fail_with_logs "" "$@"
    fi
}

# Prints the PIDs of the processes connected to the session bus. The services the bus starts on
# demand (the portal's document and permission stores, the activity manager…) are not its
# children for long: the bus's own helper starts them and ends, and they are left to init. The
# bus still knows each by its PID.
kdesession_bus_clients() {
    local name
    for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.ListNames | sed -n 's/^ *string "\(:.*\)"$/\1/p'); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
            sed -n 's/^ *uint32 //p'
    done | sort -un
}

# Runs at exit before session.sh stops the tracked processes, newest first: the caller's
# clean-up, then everything started after the bus (the programs under test, the portals, KWin),
# then the other programs on the bus, which it started on demand, so that nothing is started
# again on a bus about to go.
kdesession_stop() {
    if declare -F kdesession_on_exit >/dev/null; then
        kdesession_on_exit || true
    fi
    [ -n "$KDESESSION_BUS_PID" ] || return 0
    local clients i pid
    clients=$(kdesession_bus_clients)
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        [ "${session_pids[i]}" != "$KDESESSION_BUS_PID" ] || break
        session_stop_pid "${session_pids[i]}"
    done
    for pid in $clients; do
        [[ " ${session_pids[*]} " == *" $pid "* ]] || session_stop_pid "$pid"
    done
    # xdg-document-portal, started on demand for the portal, mounts its file system here.
    if mountpoint -q "$XDG_RUNTIME_DIR/doc" 2>/dev/null; then
        fusermount3 -uz "$XDG_RUNTIME_DIR/doc" 2>/dev/null || true
    fi
}

# Creates the private folders and points the environment at them.
kdesession_make_home() {
    session_make_home kdesession
    KDESESSION_DIR=$session_dir
    # Whatever desktop the caller runs in stays out: Wayland only, no X server to fall back on.
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK XAUTHORITY SESSION_MANAGER QT_QPA_PLATFORM
    export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE
    export KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
    # No GPU: Mesa's software rasteriser, and no accessibility bus to look for.
    export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
    # The Screenshot portal's back-end writes into the user's pictures folder and fails without it.
    mkdir -p "$HOME/Pictures" "$XDG_DATA_HOME/applications"
}

# A desktop file naming `executable`, which lets it use KWin's restricted Wayland interfaces.
# KWin matches the real path of a client's executable against Exec= and takes the first file
# that matches: the user's own folder comes before the system's.
kdesession_trust() {
    local executable
    executable=$(realpath "$1") || kdesession_fail "no such program to trust: $1"
    local name=${executable##*/}
    cat >"$XDG_DATA_HOME/applications/pixelmarque-test-$name.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=$name
Exec=$executable
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input,org_kde_plasma_window_management
EOF
}

# A desktop file naming `executable`, which lets it use KWin's screenshot service.
kdesession_allow_screenshots() {
    local executable
    executable=$(realpath "$1") || kdesession_fail "no such program to allow screenshots: $1"
    cat >"$XDG_DATA_HOME/applications/pixelmarque-test-screenshots-${executable##*/}.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=${executable##*/}
Exec=$executable
NoDisplay=true
X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2
EOF
}

# A session bus that starts the services installed on the machine on demand, as a desktop's does;
# the exit stops them by the PIDs the bus gives.
kdesession_start_bus() {
    session_write_bus_config "$KDESESSION_DIR/bus.conf" "$XDG_RUNTIME_DIR/bus" "<standard_session_servicedirs/>"
    session_spawn "$KDESESSION_DIR/bus.log" \
        dbus-daemon --config-file="$KDESESSION_DIR/bus.conf" --nofork
    KDESESSION_BUS_PID=$!
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    session_wait_until 30 session_has_owner org.freedesktop.DBus ||
        kdesession_fail "dbus-daemon did not start: $(tail -n 5 "$KDESESSION_DIR/bus.log")"
}

# The KService cache of the fresh home, built once, before KWin, kded5 and the portal would
# each find it missing and build it at the same time.
kdesession_build_sycoca() {
    session_spawn "$KDESESSION_DIR/kbuildsycoca.log" kbuildsycoca5 --noincremental
    local pid=$!
    session_wait_until 120 session_ended "$pid" ||
        kdesession_fail "kbuildsycoca5 did not end: $(tail -n 5 "$KDESESSION_DIR/kbuildsycoca.log")"
    wait "$pid" || kdesession_fail "kbuildsycoca5 failed: $(tail -n 5 "$KDESESSION_DIR/kbuildsycoca.log")"
}

# /usr/bin/kwin_wayland carries the file capability cap_sys_resource; where the bounding set
# lacks it (containers) exec fails with EPERM. Run through the dynamic loader, the capability is
# not applied; KWIN_FORCE_OWN_QPA tells KWin to use its own Qt platform plug-in all the same,
# which it otherwise picks by the program's name.
kdesession_start_kwin() {
    local output=$1 loader
    loader=$(readelf -l /usr/bin/kwin_wayland | sed -n 's/.*interpreter: \(.*\)]/\1/p')
    [ -x "$loader" ] || kdesession_fail "no dynamic loader found for kwin_wayland"
    KWIN_FORCE_OWN_QPA=1 session_spawn "$KDESESSION_DIR/kwin.log" \
        "$loader" /usr/bin/kwin_wayland --virtual --width "${output%x*}" --height "${output#*x}" \
        --no-lockscreen --socket wayland-0
    export WAYLAND_DISPLAY=wayland-0
    session_wait_until 60 kdesession_kwin_ready ||
        kdesession_fail "KWin did not start: $(tail -n 5 "$KDESESSION_DIR/kwin.log")"
}

kdesession_kwin_ready() {
    [ -S "$XDG_RUNTIME_DIR/wayland-0" ] && session_has_owner org.kde.KWin &&
        session_has_owner org.kde.kglobalaccel
}

kdesession_start_services() {
    session_spawn "$KDESESSION_DIR/pipewire.log" pipewire
    session_wait_until 30 test -S "$XDG_RUNTIME_DIR/pipewire-0" ||
        kdesession_fail "pipewire did not start: $(tail -n 5 "$KDESESSION_DIR/pipewire.log")"
    session_spawn "$KDESESSION_DIR/kded.log" kded5
    session_spawn "$KDESESSION_DIR/portal-kde.log" \
        /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde
    # shellcheck disable=SC2034 # the callers wait for its dialogs
    KDESESSION_PORTAL_KDE_PID=$!
    session_wait_until 60 session_has_owner org.freedesktop.impl.portal.desktop.kde ||
        kdesession_fail "xdg-desktop-portal-kde did not start: $(tail -n 5 "$KDESESSION_DIR/portal-kde.log")"
    # The portal borrows any installed back-end for an interface the desktop's own lack: it sees
    # only KDE's.
    mkdir "$KDESESSION_DIR/portals"
    cp /usr/share/xdg-desktop-portal/portals/kde.portal "$KDESESSION_DIR/portals/"
    XDG_DESKTOP_PORTAL_DIR="$KDESESSION_DIR/portals" \
        session_spawn "$KDESESSION_DIR/portal.log" /usr/libexec/xdg-desktop-portal
    session_wait_until 60 session_has_owner org.freedesktop.portal.Desktop ||
        kdesession_fail "xdg-desktop-portal did not start: $(tail -n 5 "$KDESESSION_DIR/portal.log")"
    session_wait_until 60 session_has_owner org.kde.StatusNotifierWatcher ||
        kdesession_fail "kded5 offers no tray: $(tail -n 5 "$KDESESSION_DIR/kded.log")"
}

kdesession_start() {
    local output=1920x1080 focus="" trusted=() screenshots=()
    while [ $# -gt 0 ]; do
        case $1 in
        --output)
            output=$2
            shift
            ;;
        --trust)
            trusted+=("$2")
            shift
            ;;
        --screenshots)
            screenshots+=("$2")
            shift
            ;;
        --focus-stealing)
            focus=$2
            shift
            ;;
        *) kdesession_fail "kdesession_start: unknown option $1" ;;
        esac
        shift
    done
    [ -z "$KDESESSION_DIR" ] || kdesession_fail "kdesession_start: a session already runs"
    kdesession_make_home
    local executable
    for executable in "${trusted[@]}"; do
        kdesession_trust "$executable"
    done
    for executable in "${screenshots[@]}"; do
        kdesession_allow_screenshots "$executable"
    done
    [ -z "$focus" ] || printf '[Windows]\nFocusStealingPreventionLevel=%s\n' "$focus" \
        >"$XDG_CONFIG_HOME/kwinrc"
    kdesession_start_bus
    kdesession_build_sycoca
    kdesession_start_kwin "$output"
    # The programs started from here on are Wayland clients of KWin.
    export QT_QPA_PLATFORM=wayland
    kdesession_start_services
}
