# shellcheck shell=bash
# A private headless Wayland session for tests, to be sourced by bash scripts:
#
#   source tests/waylandsession.sh
#   waylandsession_start [--output WIDTHxHEIGHT] [--no-portal]
#   some-program & waylandsession_track $!
#
# waylandsession_start brings up sway on wlroots' headless back-end (software rendering, no
# input devices, no Xwayland), a session bus of our own, pipewire, xdg-desktop-portal-wlr and
# xdg-desktop-portal; it points WAYLAND_DISPLAY, SWAYSOCK, DBUS_SESSION_BUS_ADDRESS,
# XDG_RUNTIME_DIR, HOME and the XDG folders at fresh places under $WAYLANDSESSION_DIR, so nothing
# of the user's desktop or home is seen or touched. Every process it starts, and every process
# the caller hands to waylandsession_track, is stopped by its PID when the shell exits, also on
# failure.
#
# Call waylandsession_start from the main shell, not inside $(...) or a pipeline: the session
# lives as long as the shell that started it, and its EXIT trap is what stops it. The library
# owns the EXIT trap; put extra clean-up in waylandsession_on_exit (a function the caller may
# define).

waylandsession_pids=()
WAYLANDSESSION_DIR=""

# Prints a failure, with the tail of every log of the session, and exits 1.
waylandsession_fail() {
    echo "FAIL: $*" >&2
    if [ -n "$WAYLANDSESSION_DIR" ] && [ -n "${WAYLANDSESSION_VERBOSE:-}" ]; then
        local log
        for log in "$WAYLANDSESSION_DIR"/*.log; do
            [ -s "$log" ] || continue
            echo "--- $(basename "$log")" >&2
            tail -n 20 "$log" >&2
        done
    fi
    exit 1
}

# Records a PID to stop at exit.
waylandsession_track() {
    waylandsession_pids+=("$1")
}

# True once a process has ended: gone, or a zombie not yet reaped.
waylandsession_ended() {
    [ ! -e "/proc/$1" ] || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]
}

# Sends TERM to one PID, waits up to about two seconds, then sends KILL. Returns at once for a
# process that is already gone.
waylandsession_stop_pid() {
    local pid=$1
    kill "$pid" 2>/dev/null || return 0
    local _
    for _ in $(seq 40); do
        waylandsession_ended "$pid" && break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Runs a command until it succeeds or `seconds` have passed. Returns its last status.
waylandsession_wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

waylandsession_cleanup() {
    local status=$?
    if declare -F waylandsession_on_exit >/dev/null; then waylandsession_on_exit || true; fi
    # Newest first: the programs under test, the portals, pipewire, the bus, then sway.
    local i
    for ((i = ${#waylandsession_pids[@]} - 1; i >= 0; i--)); do
        waylandsession_stop_pid "${waylandsession_pids[i]}"
    done
    waylandsession_pids=()
    [ -z "$WAYLANDSESSION_DIR" ] || rm -rf "$WAYLANDSESSION_DIR"
    return "$status"
}
trap waylandsession_cleanup EXIT
# A signal still runs the clean-up: exit leads to the EXIT trap.
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts a background program that goes away with this shell even if the shell is killed
# outright (a CTest timeout), and records its PID.
waylandsession_spawn() {
    local log=$1
    shift
    setpriv --pdeathsig TERM -- "$@" >"$log" 2>&1 &
    waylandsession_track $!
}

# True when the session bus has given `name` an owner.
waylandsession_has_owner() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

# Creates the private folders and points the environment at them.
waylandsession_make_home() {
    WAYLANDSESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/waylandsession.XXXXXXXX")
    mkdir -m 0700 "$WAYLANDSESSION_DIR/runtime" "$WAYLANDSESSION_DIR/home"
    export XDG_RUNTIME_DIR="$WAYLANDSESSION_DIR/runtime"
    export HOME="$WAYLANDSESSION_DIR/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_DATA_HOME="$HOME/.local/share"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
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
        waylandsession_spawn "$WAYLANDSESSION_DIR/sway.log" \
        unshare --user --map-user=1000 --map-group=1000 sway -c "$WAYLANDSESSION_DIR/sway.conf"
    export WAYLAND_DISPLAY="" SWAYSOCK=""
    waylandsession_wait_until 10 waylandsession_find_sockets ||
        waylandsession_fail "sway did not start: $(tail -n 5 "$WAYLANDSESSION_DIR/sway.log")"
    waylandsession_find_sockets
    export WAYLAND_DISPLAY SWAYSOCK
}

# A bus that starts nothing on its own: every service on it is one of ours, stopped by PID.
waylandsession_start_bus() {
    cat >"$WAYLANDSESSION_DIR/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$XDG_RUNTIME_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    waylandsession_spawn "$WAYLANDSESSION_DIR/bus.log" \
        dbus-daemon --config-file="$WAYLANDSESSION_DIR/bus.conf" --nofork
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    waylandsession_wait_until 10 waylandsession_has_owner org.freedesktop.DBus ||
        waylandsession_fail "dbus-daemon did not start: $(tail -n 5 "$WAYLANDSESSION_DIR/bus.log")"
}

# xdg-desktop-portal-wlr exits without pipewire; the portal looks its back-ends up once, at
# start, so each starts when the one before owns its name. The portal offers Screenshot only
# when a back-end also claims the Access interface: for a program outside any sandbox it is
# never asked, so the wlr back-end is declared for it here instead of running the GTK one.
waylandsession_start_portals() {
    waylandsession_spawn "$WAYLANDSESSION_DIR/pipewire.log" pipewire
    waylandsession_wait_until 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" ||
        waylandsession_fail "pipewire did not start: $(tail -n 5 "$WAYLANDSESSION_DIR/pipewire.log")"

    waylandsession_spawn "$WAYLANDSESSION_DIR/portal-wlr.log" /usr/libexec/xdg-desktop-portal-wlr
    waylandsession_wait_until 10 waylandsession_has_owner org.freedesktop.impl.portal.desktop.wlr ||
        waylandsession_fail "xdg-desktop-portal-wlr did not start: $(tail -n 5 "$WAYLANDSESSION_DIR/portal-wlr.log")"

    mkdir "$WAYLANDSESSION_DIR/portals"
    cat >"$WAYLANDSESSION_DIR/portals/wlr.portal" <<EOF
[portal]
DBusName=org.freedesktop.impl.portal.desktop.wlr
Interfaces=org.freedesktop.impl.portal.Screenshot;org.freedesktop.impl.portal.ScreenCast;org.freedesktop.impl.portal.Access;
UseIn=sway
EOF
    XDG_DESKTOP_PORTAL_DIR="$WAYLANDSESSION_DIR/portals" \
        waylandsession_spawn "$WAYLANDSESSION_DIR/portal.log" /usr/libexec/xdg-desktop-portal
    waylandsession_wait_until 10 waylandsession_has_owner org.freedesktop.portal.Desktop ||
        waylandsession_fail "xdg-desktop-portal did not start: $(tail -n 5 "$WAYLANDSESSION_DIR/portal.log")"
}

waylandsession_start() {
    local output=1920x1080 portal=1
    while [ $# -gt 0 ]; do
        case $1 in
        --output)
            output=$2
            shift
            ;;
        --no-portal) portal=0 ;;
        *) waylandsession_fail "waylandsession_start: unknown option $1" ;;
        esac
        shift
    done
    [ -z "$WAYLANDSESSION_DIR" ] || waylandsession_fail "waylandsession_start: a session already runs"
    waylandsession_make_home
    waylandsession_start_sway "$output"
    waylandsession_start_bus
    [ "$portal" = 0 ] || waylandsession_start_portals
}
