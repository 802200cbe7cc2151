# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# shellcheck shell=bash
# A private headless Wayland session for tests, to be sourced by bash scripts:
#
#   source tests/rigs/waylandsession.sh
#   waylandsession_start [--output WIDTHxHEIGHT] [--no-portal] [--backends "wlr gtk"]
#   some-program & session_track $!
#   waylandsession_start_app APP FOLDER     (the whole app, ready; its PID in app_pid)
#
# waylandsession_start brings up sway on wlroots' headless back-end (software rendering, no
# input devices, no Xwayland), a session bus of our own, pipewire, the portal back-ends asked for
# (by default wlr and gtk, as a sway user has them) and xdg-desktop-portal; it points WAYLAND_DISPLAY, SWAYSOCK, DBUS_SESSION_BUS_ADDRESS,
# XDG_RUNTIME_DIR, HOME and the XDG folders at fresh places under $WAYLANDSESSION_DIR, so nothing
# of the user's desktop or home is seen or touched. Every process it starts, and every process
# the caller hands to session_track, is stopped by its PID when the shell exits, also on
# failure: tests/rigs/session.sh does that, and gives session_wait_until, session_spawn and the rest.
#
# Call waylandsession_start from the main shell, not inside $(...) or a pipeline: the session
# lives as long as the shell that started it, and its EXIT trap is what stops it. The library
# owns the EXIT trap; put extra clean-up in waylandsession_on_exit (a function the caller may
# define).

# shellcheck source=tests/rigs/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

WAYLANDSESSION_DIR=""
# The PID of each portal back-end started, by name (wlr, gtk).
declare -A WAYLANDSESSION_BACKEND_PIDS=()
session_on_exit_hook=waylandsession_on_exit

# Prints a failure, with the tail of every log of the session, and exits 1.
waylandsession_fail() {
    if [ -n "${WAYLANDSESSION_VERBOSE:-}" ]; then
        session_fail_with_logs "$WAYLANDSESSION_DIR" "$@"
    else
        session_fail_with_logs "" "$@"
    fi
}

# Creates the private folders and points the environment at them.
waylandsession_make_home() {
    session_make_home waylandsession
    WAYLANDSESSION_DIR=$session_dir
    # Whatever desktop the caller runs in stays out: Wayland only, no X server to fall back on.
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK XAUTHORITY SESSION_MANAGER QT_QPA_PLATFORM
    export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
}

# The sockets sway made in the private runtime folder.
waylandsession_find_sockets() {
    local socket
    for socket in "$XDG_RUNTIME_DIR"/wayland-*; do
        [ -S "$socket" ] && WAYLAND_DISPLAY=$(basename "$socket")
    done
    for socket in "$XDG_RUNTIME_DIR"/sway-ipc.*.sock; do
        [ -S "$socket" ] && SWAYSOCK=$socket
    done
    [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${SWAYSOCK:-}" ] && swaymsg -t get_outputs >/dev/null
}

# sway refuses to run as root, which the tests are: in a user namespace of its own it is an
# ordinary user, while the files it makes stay ours outside.
waylandsession_start_sway() {
    local output=$1
    cat >"$WAYLANDSESSION_DIR/sway.conf" <<EOF
xwayland disable
output HEADLESS-1 resolution $output position 0 0
EOF
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        session_spawn "$WAYLANDSESSION_DIR/sway.log" \
        unshare --user --map-user=1000 --map-group=1000 sway -c "$WAYLANDSESSION_DIR/sway.conf"
    export WAYLAND_DISPLAY="" SWAYSOCK=""
    session_wait_until 30 waylandsession_find_sockets ||
        waylandsession_fail "sway did not start: $(tail -n 5 "$WAYLANDSESSION_DIR/sway.log")"
    waylandsession_find_sockets
    export WAYLAND_DISPLAY SWAYSOCK
}

# A bus that starts nothing on its own: every service on it is one of ours, stopped by PID.
waylandsession_start_bus() {
    session_write_bus_config "$WAYLANDSESSION_DIR/bus.conf" "$XDG_RUNTIME_DIR/bus"
    session_spawn "$WAYLANDSESSION_DIR/bus.log" \
        dbus-daemon --config-file="$WAYLANDSESSION_DIR/bus.conf" --nofork
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    session_wait_until 30 session_has_owner org.freedesktop.DBus ||
        waylandsession_fail "dbus-daemon did not start: $(tail -n 5 "$WAYLANDSESSION_DIR/bus.log")"
}

# Starts one portal back-end, by its installed name (wlr, gtk), and adds its installed .portal
# file, unchanged, to the folder the portal reads. xdg-desktop-portal-wlr exits without
# pipewire; the GTK one draws its dialogs on the session's Wayland display.
waylandsession_start_backend() {
    local name=$1
    local file=/usr/share/xdg-desktop-portal/portals/$name.portal
    [ -r "$file" ] || waylandsession_fail "no portal back-end '$name' is installed ($file)"
    local bus_name
    bus_name=$(sed -n 's/^DBusName=//p' "$file")
    GDK_BACKEND=wayland session_spawn "$WAYLANDSESSION_DIR/portal-$name.log" \
        "/usr/libexec/xdg-desktop-portal-$name"
    WAYLANDSESSION_BACKEND_PIDS[$name]=$!
    session_wait_until 30 session_has_owner "$bus_name" ||
        waylandsession_fail "xdg-desktop-portal-$name did not start: $(tail -n 5 "$WAYLANDSESSION_DIR/portal-$name.log")"
    cp "$file" "$WAYLANDSESSION_DIR/portals/"
}

# The portal looks its back-ends up once, at start, so it starts after them, reading a folder
# that holds exactly their .portal files: what else the machine has installed stays out. It
# offers Screenshot only when some back-end also provides Access, as the GTK one does (the wlr
# one does not): a sway user with only xdg-desktop-portal-wlr has no Screenshot portal at all.
waylandsession_start_portals() {
    session_spawn "$WAYLANDSESSION_DIR/pipewire.log" pipewire
    session_wait_until 30 test -S "$XDG_RUNTIME_DIR/pipewire-0" ||
        waylandsession_fail "pipewire did not start: $(tail -n 5 "$WAYLANDSESSION_DIR/pipewire.log")"
    mkdir "$WAYLANDSESSION_DIR/portals"
    local backend
    for backend in "$@"; do
        waylandsession_start_backend "$backend"
    done
    XDG_DESKTOP_PORTAL_DIR="$WAYLANDSESSION_DIR/portals" \
        session_spawn "$WAYLANDSESSION_DIR/portal.log" /usr/libexec/xdg-desktop-portal
    session_wait_until 30 session_has_owner org.freedesktop.portal.Desktop ||
        waylandsession_fail "xdg-desktop-portal did not start: $(tail -n 5 "$WAYLANDSESSION_DIR/portal.log")"
}

# Starts the app on the session's display with Qt's Wayland platform and waits until it says it
# is ready; sets app_pid. Its standard error goes to FOLDER/app.err.
waylandsession_start_app() { # app folder
    local app=$1 folder=$2
    export QT_QPA_PLATFORM=wayland
    session_listen_ready "$folder/ready" || waylandsession_fail "could not listen for the app's readiness"
    "$app" 2>"$folder/app.err" &
    app_pid=$!
    session_track "$app_pid"
    session_wait_until 60 grep -qx READY=1 "$folder/ready" ||
        waylandsession_fail "the app did not get ready: $(cat "$folder/app.err")"
}

waylandsession_start() {
    local output=1920x1080 portal=1 backends=(wlr gtk)
    while [ $# -gt 0 ]; do
        case $1 in
        --output)
            output=$2
            shift
            ;;
        --no-portal) portal=0 ;;
        --backends)
            read -r -a backends <<<"$2"
            shift
            ;;
        *) waylandsession_fail "waylandsession_start: unknown option $1" ;;
        esac
        shift
    done
    [ -z "$WAYLANDSESSION_DIR" ] || waylandsession_fail "waylandsession_start: a session already runs"
    waylandsession_make_home
    waylandsession_start_sway "$output"
    waylandsession_start_bus
    [ "$portal" = 0 ] || waylandsession_start_portals "${backends[@]}"
}
