# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# shellcheck shell=bash
# shellcheck disable=SC2034 # GNOMESESSION_PIDS is read by the scripts that source this one.
# A private headless GNOME 43 session on Wayland for tests, to be sourced by bash scripts:
#
#   source tests/rigs/gnomesession.sh
#   gnomesession_start [--output WIDTHxHEIGHT]
#   some-program & session_track $!
#   gnomesession_keys ctrl+shift+1 escape        (presses, in turn, on one virtual keyboard)
#   gnomesession_keys pointer:X,Y press pointer:X,Y release     (a drag with the left button)
#   gnomesession_shell windows|focus ID          (tests/rigs/gnomeshell.py)
#   gnomesession_windows, gnomesession_windows_of PID, gnomesession_focus ID and the like
#
# gnomesession_start brings up what a GNOME user's session runs for our purposes: a system bus
# and a session bus of our own, GNOME Shell headless on a virtual monitor (software rendering,
# no Xwayland), gsd-media-keys (which runs the custom keybindings), pipewire,
# xdg-desktop-portal-gnome and xdg-desktop-portal reading only the portal back-ends a GNOME
# system has. Settings for a test desktop are written first into the private dconf database:
# no animations, no hot corner (a test's pointer goes through the top-left corner on its way
# to a point), no banners, no lock, no welcome dialog; the screenshot permission is granted to
# programs outside a sandbox, as a user who once answered the question has it. WAYLAND_DISPLAY,
# DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS, XDG_RUNTIME_DIR, HOME and the XDG folders
# point at fresh places under $GNOMESESSION_DIR, so nothing of the user's desktop or settings
# is seen or touched.
#
# Every process it starts, every process the caller hands to session_track, and what the buses,
# the shell and gsd-media-keys start (their children: they adopt the processes left behind by
# the intermediate processes GLib and D-Bus start them through) are stopped by their PID when
# the shell exits, also on failure:
# tests/rigs/session.sh does that, and gives session_wait_until, session_spawn and the rest.
#
# Call gnomesession_start from the main shell, not inside $(...) or a pipeline. The library owns
# the EXIT trap; put extra clean-up in gnomesession_on_exit (a function the caller may define).
#
# The shell runs with an extension of the test's own that turns on its "unsafe mode", so that a
# test may list and focus windows through org.gnome.Shell.Eval; nothing else changes.

# shellcheck source=tests/rigs/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

GNOMESESSION_DIR=""
# The PID of each program of the session, by name: shell, gsd-media-keys, pipewire, portal-gnome,
# portal. Read by the scripts that source this one.
declare -A GNOMESESSION_PIDS=()
GNOMESESSION_RIGS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# PIDs whose children are stopped before them: the buses and the shell.
gnomesession_parents=()
session_on_exit_hook=gnomesession_stop_children

# Prints a failure, with the tail of every log of the session, and exits 1.
gnomesession_fail() {
    session_fail_with_logs "$GNOMESESSION_DIR" "$@"
}

# Like session_spawn, and the program adopts the processes its children leave behind: the bus
# starts its services and gsd-media-keys its commands through a process that exits at once,
# which would leave them to init, out of our reach. The program counts among
# gnomesession_parents, whose children are stopped before it.
gnomesession_spawn_adopting() {
    local log=$1
    shift
    # PR_SET_CHILD_SUBREAPER (36) holds across exec.
    session_spawn "$log" python3 -c 'import ctypes, os, sys
if ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0) != 0:
    sys.exit("prctl(PR_SET_CHILD_SUBREAPER) failed")
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
    gnomesession_parents+=("$!")
}

# Runs tests/rigs/gnomeshell.py against the session: windows, focus.
gnomesession_shell() {
    "$GNOMESESSION_RIGS/gnomeshell.py" "$@"
}

# The shell's windows, "id pid focus width height title" one a line.
gnomesession_windows() { gnomesession_shell windows; }
# The ids of the windows of process `pid`, sorted.
gnomesession_windows_of() { gnomesession_windows | awk -F'\t' -v pid="$1" '$2 == pid { print $1 }' | sort; }
gnomesession_focused_window() { gnomesession_windows | awk -F'\t' '$3 == 1 { print $1 }'; }
gnomesession_has_focus() { [ "$(gnomesession_focused_window)" = "$1" ]; }
gnomesession_window_gone() { ! gnomesession_windows | awk -F'\t' '{ print $1 }' | grep -qx "$1"; }
# Shows another program's window, a plain 400x300 GTK window titled "target", and waits until
# the shell lists it; sets target_pid and target (its window id). Call it from the main shell.
gnomesession_show_target() {
    GDK_BACKEND=wayland session_spawn "$GNOMESESSION_DIR/target.log" /usr/bin/python3 -c '
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="target")
window.set_default_size(400, 300)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()'
    target_pid=$!
    session_wait_until 30 sh -c "$GNOMESESSION_RIGS/gnomeshell.py windows | grep -q '	$target_pid	'" ||
        gnomesession_fail "the test window did not show"
    target=$(gnomesession_windows_of "$target_pid")
}

# Gives window `id` the focus, as a click would, and waits until the shell says it has it.
gnomesession_focus() {
    gnomesession_shell focus "$1"
    session_wait_until 10 gnomesession_has_focus "$1" ||
        gnomesession_fail "window $1 did not take the focus (focused: $(gnomesession_focused_window))"
}

gnomesession_presses_beyond() {
    [ "$(wc -l <"$GNOMESESSION_DIR/keys.done")" -gt "$1" ]
}

# Presses each combination in turn on the session's virtual keyboard and returns once they
# are sent.
gnomesession_keys() {
    local before
    before=$(wc -l <"$GNOMESESSION_DIR/keys.done")
    echo "$*" >&"$gnomesession_keys_fd"
    session_wait_until 60 gnomesession_presses_beyond "$before" ||
        gnomesession_fail "the keys $* were not pressed"
}

# The virtual keyboard reads its lines from a FIFO this shell holds open.
gnomesession_start_keyboard() {
    mkfifo "$GNOMESESSION_DIR/keys"
    : >"$GNOMESESSION_DIR/keys.done"
    exec {gnomesession_keys_fd}<>"$GNOMESESSION_DIR/keys"
    session_spawn "$GNOMESESSION_DIR/keyboard.log" "$GNOMESESSION_RIGS/gnomeshell.py" keyboard \
        "$GNOMESESSION_DIR/keys" "$GNOMESESSION_DIR/keys.done"
    gnomesession_keys shift
}

# The caller's clean-up first, then what the buses and the shell started, by PID, before the
# library stops the processes themselves; then the document portal's FUSE mount, so that the
# private folder can go.
gnomesession_stop_children() {
    if declare -F gnomesession_on_exit >/dev/null; then
        gnomesession_on_exit || true
    fi
    local parent child
    for parent in "${gnomesession_parents[@]}"; do
        for child in $(session_children "$parent"); do
            session_stop_pid "$child"
        done
    done
    if [ -n "$GNOMESESSION_DIR" ] && mountpoint -q "$XDG_RUNTIME_DIR/doc" 2>/dev/null; then
        fusermount3 -u -z "$XDG_RUNTIME_DIR/doc" 2>/dev/null || true
    fi
}

# Creates the private folders and points the environment at them. Everything the services
# started on demand need is exported before the session bus starts, since they inherit its
# environment.
gnomesession_make_home() {
    session_make_home gnomesession
    GNOMESESSION_DIR=$session_dir
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK XAUTHORITY SESSION_MANAGER QT_QPA_PLATFORM
    unset GSETTINGS_SCHEMA_DIR GDK_BACKEND
    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome XDG_SESSION_TYPE=wayland
    export WAYLAND_DISPLAY=wayland-0 GSETTINGS_BACKEND=dconf
    export NO_AT_BRIDGE=1 GTK_A11Y=none LIBGL_ALWAYS_SOFTWARE=1
    # xdg-desktop-portal 1.16 falls back to any installed back-end for what the desktop's own
    # lack: with KDE's installed, "GNOME" would suddenly offer GlobalShortcuts.
    mkdir "$GNOMESESSION_DIR/portals"
    local portal
    for portal in gnome gtk gnome-shell; do
        ln -s "/usr/share/xdg-desktop-portal/portals/$portal.portal" "$GNOMESESSION_DIR/portals/"
    done
    export XDG_DESKTOP_PORTAL_DIR=$GNOMESESSION_DIR/portals
}

# A bus of our own. The session bus starts on demand only the services a GNOME session needs
# here, not whatever else the machine has installed (KDE's, evolution's).
gnomesession_start_bus() {
    local kind=$1 address=$2 services=""
    if [ "$kind" = session ]; then
        mkdir "$GNOMESESSION_DIR/services"
        local name
        for name in ca.desrt.dconf org.freedesktop.impl.portal.PermissionStore \
            org.freedesktop.portal.Documents org.freedesktop.impl.portal.desktop.gtk; do
            [ ! -e "/usr/share/dbus-1/services/$name.service" ] ||
                ln -s "/usr/share/dbus-1/services/$name.service" "$GNOMESESSION_DIR/services/"
        done
        services="<servicedir>$GNOMESESSION_DIR/services</servicedir>"
    fi
    session_write_bus_config "$GNOMESESSION_DIR/$kind-bus.conf" "$address" "$services"
    gnomesession_spawn_adopting "$GNOMESESSION_DIR/$kind-bus.log" \
        dbus-daemon --config-file="$GNOMESESSION_DIR/$kind-bus.conf" --nofork
    session_wait_until 30 test -S "$address" ||
        gnomesession_fail "the $kind bus did not start"
}

# Settings of a test desktop, in the private dconf database.
gnomesession_settings() {
    local setting
    while read -r -a setting; do
        gsettings set "${setting[@]}" || gnomesession_fail "gsettings set ${setting[*]}"
    done <<EOF
org.gnome.desktop.interface enable-animations false
org.gnome.desktop.interface enable-hot-corners false
org.gnome.shell welcome-dialog-last-shown-version '999'
org.gnome.desktop.session idle-delay 0
org.gnome.desktop.screensaver lock-enabled false
org.gnome.desktop.notifications show-banners false
org.gnome.shell enabled-extensions ['unsafe-mode@tests.pixelmarque.org']
EOF
    # The answer of a user who allowed screenshots once: otherwise the portal's first
    # non-interactive screenshot asks, and the question stays up.
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
        screenshot true screenshot '' '["yes"]' >/dev/null ||
        gnomesession_fail "could not grant the screenshot permission"
}

# The test's extension: Eval, which lists and focuses windows, answers only in unsafe mode.
gnomesession_extension() {
    local folder=$XDG_DATA_HOME/gnome-shell/extensions/unsafe-mode@tests.pixelmarque.org
    mkdir -p "$folder"
    cat >"$folder/metadata.json" <<EOF
{"uuid": "unsafe-mode@tests.pixelmarque.org", "name": "Unsafe mode for tests",
 "description": "Lets a test list and focus windows through Eval.", "shell-version": ["43"]}
EOF
    cat >"$folder/extension.js" <<'EOF'
/* exported init */
function init() {
    return {
        enable() { global.context.unsafe_mode = true; },
        disable() { global.context.unsafe_mode = false; },
    };
}
EOF
}

gnomesession_overview_left() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive |
        grep -qx "(<false>,)"
}

# True when the shell evaluates `code` to `value`.
gnomesession_eval_is() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "$1" | grep -qxF "(true, '$2')"
}

gnomesession_start_shell() {
    local output=$1
    gnomesession_spawn_adopting "$GNOMESESSION_DIR/shell.log" gnome-shell --headless --wayland \
        --no-x11 --virtual-monitor "$output" --wayland-display "$WAYLAND_DISPLAY"
    GNOMESESSION_PIDS[shell]=$!
    session_wait_until 120 session_has_owner org.gnome.Shell ||
        gnomesession_fail "GNOME Shell did not start"
    session_wait_until 60 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ||
        gnomesession_fail "GNOME Shell made no Wayland socket"
    session_wait_until 60 gnomesession_eval_is 1 1 ||
        gnomesession_fail "GNOME Shell did not load the test's extension"
    # The session starts in the Activities overview, shown once the start-up is over.
    session_wait_until 60 gnomesession_eval_is Main.layoutManager._startingUp false ||
        gnomesession_fail "GNOME Shell did not finish starting"
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' \
        >/dev/null || gnomesession_fail "could not leave the overview"
    session_wait_until 60 gnomesession_overview_left ||
        gnomesession_fail "the overview stayed"
}

# Starts one program of the session and waits until it owns its bus name.
gnomesession_start_service() {
    local name=$1 log=$2
    shift 2
    session_spawn "$GNOMESESSION_DIR/$log.log" "$@"
    GNOMESESSION_PIDS[$log]=$!
    session_wait_until 60 session_has_owner "$name" || gnomesession_fail "$1 did not start"
}

gnomesession_start() {
    local output=1920x1080
    while [ $# -gt 0 ]; do
        case $1 in
        --output)
            output=$2
            shift
            ;;
        *) gnomesession_fail "gnomesession_start: unknown option $1" ;;
        esac
        shift
    done
    [ -z "$GNOMESESSION_DIR" ] || gnomesession_fail "gnomesession_start: a session already runs"
    gnomesession_make_home
    # Without a system bus the shell dies at start; a private one with none of the system's
    # services is enough.
    gnomesession_start_bus system "$XDG_RUNTIME_DIR/system_bus"
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/system_bus
    gnomesession_start_bus session "$XDG_RUNTIME_DIR/bus"
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    gnomesession_extension
    gnomesession_settings
    gnomesession_start_shell "$output"
    gnomesession_spawn_adopting "$GNOMESESSION_DIR/gsd-media-keys.log" /usr/libexec/gsd-media-keys
    GNOMESESSION_PIDS[gsd-media-keys]=$!
    session_wait_until 60 session_has_owner org.gnome.SettingsDaemon.MediaKeys ||
        gnomesession_fail "gsd-media-keys did not start"
    session_spawn "$GNOMESESSION_DIR/pipewire.log" pipewire
    GNOMESESSION_PIDS[pipewire]=$!
    session_wait_until 30 test -S "$XDG_RUNTIME_DIR/pipewire-0" || gnomesession_fail "pipewire did not start"
    gnomesession_start_service org.freedesktop.impl.portal.desktop.gnome portal-gnome \
        /usr/libexec/xdg-desktop-portal-gnome
    gnomesession_start_service org.freedesktop.portal.Desktop portal \
        /usr/libexec/xdg-desktop-portal
    gnomesession_start_keyboard
}
