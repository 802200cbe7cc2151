# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# shellcheck shell=bash
# A private X session for whole-app tests and benchmarks, to be sourced by bash scripts:
#
#   source tests/rigs/xsession.sh
#   xsession_start [--tray | --tray-tint 0xRRGGBB] [--screen WIDTHxHEIGHT]
#   some-program & session_track $!
#
# xsession_start brings up Xvfb on a free display, a session bus of our own, openbox and, with
# --tray, trayer as an XEmbed tray host (with --tray-tint, its panel in that colour); with
# --no-window-manager, no openbox: a bare server where windows stack as clients ask; it points
# DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR, HOME and the XDG folders at fresh places
# under $XSESSION_DIR, so nothing of the user's desktop or home is seen or touched. Every process
# it starts, and every process the caller hands to session_track, is stopped by its PID when the
# shell exits, also on failure: tests/rigs/session.sh does that, and gives session_wait_until,
# session_spawn and the rest.
#
# Call xsession_start from the main shell, not inside $(...) or a pipeline: the session lives as
# long as the shell that started it, and its EXIT trap is what stops it. The library owns the
# EXIT trap; put extra clean-up in xsession_on_exit (a function the caller may define).

# shellcheck source=tests/rigs/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

XSESSION_DIR=""
session_on_exit_hook=xsession_on_exit

# Prints a failure, leaves a screenshot for debugging when an X server runs, and exits 1.
xsession_fail() {
    echo "FAIL: $*" >&"$session_stderr"
    if [ -n "${DISPLAY:-}" ] && [ -n "${XSESSION_ARTIFACTS:-}" ]; then
        local shot
        shot="$XSESSION_ARTIFACTS/failure-$(date +%H%M%S)-$$.png"
        if import -window root "$shot" 2>/dev/null; then
            echo "screenshot of the screen at the failure: $shot" >&"$session_stderr"
        fi
    fi
    exit 1
}

xsession_start_x() {
    local screen=$1
    setpriv --pdeathsig TERM -- Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp \
        3>"$XSESSION_DIR/display" >"$XSESSION_DIR/xvfb.log" 2>&1 &
    session_track $!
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
    session_track "$(sed -n 2p <<<"$bus")"
}

# Creates the private folders and points the environment at them.
xsession_make_home() {
    session_make_home xsession
    XSESSION_DIR=$session_dir
    # Whatever desktop the caller runs in stays out: X only, through Qt's xcb back-end.
    unset WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP SESSION_MANAGER XAUTHORITY
    export QT_QPA_PLATFORM=xcb
}

xsession_start() {
    local tray=0 screen=1600x1000 panel=(--transparent false) manager=1
    while [ $# -gt 0 ]; do
        case $1 in
        --tray) tray=1 ;;
        --no-window-manager) manager=0 ;;
        --tray-tint)
            # A panel of this one colour (0xRRGGBB), as a dark or light desktop theme paints it.
            tray=1
            panel=(--transparent true --alpha 0 --tint "$2")
            shift
            ;;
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

    if [ "$manager" = 1 ]; then
        session_spawn "$XSESSION_DIR/openbox.log" openbox --sm-disable
        # openbox answers for the current desktop once it manages the screen.
        session_wait_until 30 xdotool get_desktop ||
            xsession_fail "openbox did not start: $(cat "$XSESSION_DIR/openbox.log")"
    fi

    if [ "$tray" = 1 ]; then
        session_spawn "$XSESSION_DIR/trayer.log" trayer --edge top --align right \
            --widthtype request --height 24 --SetDockType true "${panel[@]}"
        # trayer maps its panel after it took the tray selection.
        session_wait_until 30 xdotool search --onlyvisible --classname '^panel$' ||
            xsession_fail "trayer did not start: $(cat "$XSESSION_DIR/trayer.log")"
    fi
}
