# shellcheck shell=bash
# A private X session for whole-app tests and benchmarks, to be sourced by bash scripts:
#
#   source tests/xsession.sh
#   xsession_start [--tray] [--screen WIDTHxHEIGHT]
#   some-program & xsession_track $!
#
# xsession_start brings up Xvfb on a free display, a session bus of our own, openbox and, with
# --tray, trayer as an XEmbed tray host; it points DISPLAY, DBUS_SESSION_BUS_ADDRESS,
# XDG_RUNTIME_DIR, HOME and the XDG folders at fresh places under $XSESSION_DIR, so nothing of
# the user's desktop or home is seen or touched. Every process it starts, and every process the
# caller hands to xsession_track, is stopped by its PID when the shell exits, also on failure.
#
# Call xsession_start from the main shell, not inside $(...) or a pipeline: the session lives as
# long as the shell that started it, and its EXIT trap is what stops it. The library owns the
# EXIT trap; put extra clean-up in xsession_on_exit (a function the caller may define).

xsession_pids=()
XSESSION_DIR=""

# Prints a failure, leaves a screenshot for debugging when an X server runs, and exits 1.
xsession_fail() {
    echo "FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ] && [ -n "${XSESSION_ARTIFACTS:-}" ]; then
        local shot
        shot="$XSESSION_ARTIFACTS/failure-$(date +%H%M%S)-$$.png"
        if import -window root "$shot" 2>/dev/null; then
            echo "screenshot of the screen at the failure: $shot" >&2
        fi
    fi
    exit 1
}

# Records a PID to stop at exit.
xsession_track() {
    xsession_pids+=("$1")
}

# True once a process has ended: gone, or a zombie not yet reaped.
xsession_ended() {
    [ ! -e "/proc/$1" ] || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]
}

# Sends TERM to one PID, waits up to about two seconds, then sends KILL. Returns at once for a
# process that is already gone.
xsession_stop_pid() {
    local pid=$1
    kill "$pid" 2>/dev/null || return 0
    local _
    for _ in $(seq 40); do
        xsession_ended "$pid" && break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Runs a command until it succeeds or `seconds` have passed. Returns its last status.
xsession_wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

xsession_cleanup() {
    local status=$?
    if declare -F xsession_on_exit >/dev/null; then xsession_on_exit || true; fi
    # Newest first: the programs under test, then the tray, the window manager, the bus and X.
    local i
    for ((i = ${#xsession_pids[@]} - 1; i >= 0; i--)); do
        xsession_stop_pid "${xsession_pids[i]}"
    done
    xsession_pids=()
    [ -z "$XSESSION_DIR" ] || rm -rf "$XSESSION_DIR"
    return "$status"
}
trap xsession_cleanup EXIT
# A signal still runs the clean-up: exit leads to the EXIT trap.
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts a background program whose X server goes away with this shell even if the shell is
# killed outright (a CTest timeout), and records its PID.
xsession_spawn() {
    local log=$1
    shift
    setpriv --pdeathsig TERM -- "$@" >"$log" 2>&1 &
    xsession_track $!
}

xsession_start_x() {
    local screen=$1
    setpriv --pdeathsig TERM -- Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp \
        3>"$XSESSION_DIR/display" >"$XSESSION_DIR/xvfb.log" 2>&1 &
    xsession_track $!
    local xvfb=$!
    local _
    for _ in $(seq 200); do
        [ -s "$XSESSION_DIR/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    local number
    number=$(tr -dc 0-9 <"$XSESSION_DIR/display")
    [ -n "$number" ] || xsession_fail "Xvfb did not start: $(cat "$XSESSION_DIR/xvfb.log")"
    export DISPLAY=":$number"
}

xsession_start_bus() {
    local bus
    bus=$(dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --fork \
        --print-address=1 --print-pid=1) ||
        xsession_fail "dbus-daemon did not start"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    xsession_track "$(sed -n 2p <<<"$bus")"
}

# Creates the private folders and points the environment at them.
xsession_make_home() {
    XSESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/xsession.XXXXXXXX")
    mkdir -m 0700 "$XSESSION_DIR/runtime" "$XSESSION_DIR/home"
    export XDG_RUNTIME_DIR="$XSESSION_DIR/runtime"
    export HOME="$XSESSION_DIR/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_DATA_HOME="$HOME/.local/share"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    # Whatever desktop the caller runs in stays out: X only, through Qt's xcb back-end.
    unset WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP SESSION_MANAGER XAUTHORITY
    export QT_QPA_PLATFORM=xcb
}

xsession_start() {
    local tray=0 screen=1600x1000
    while [ $# -gt 0 ]; do
        case $1 in
        --tray) tray=1 ;;
        --screen)
            screen=$2
            shift
            ;;
        *) xsession_fail "xsession_start: unknown option $1" ;;
        esac
        shift
    done
    [ -z "$XSESSION_DIR" ] || xsession_fail "xsession_start: a session already runs"
    xsession_make_home
    xsession_start_x "$screen"
    xsession_start_bus

    xsession_spawn "$XSESSION_DIR/openbox.log" openbox --sm-disable
    # openbox answers for the current desktop once it manages the screen.
    xsession_wait_until 10 xdotool get_desktop ||
        xsession_fail "openbox did not start: $(cat "$XSESSION_DIR/openbox.log")"

    if [ "$tray" = 1 ]; then
        xsession_spawn "$XSESSION_DIR/trayer.log" trayer --edge top --align right \
            --widthtype request --height 24 --SetDockType true --transparent false
        # trayer maps its panel after it took the tray selection.
        xsession_wait_until 10 xdotool search --onlyvisible --classname '^panel$' ||
            xsession_fail "trayer did not start: $(cat "$XSESSION_DIR/trayer.log")"
    fi
}
