# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# shellcheck shell=bash
# What the whole-app scripts beside it share, to be sourced after setting `app` to the real path
# of pixelmarque:
#
#   app=$(realpath "$1")
#   source "$(dirname "$0")/app-rig.sh"
#
# It sources tests/rigs/xsession.sh, defines `fail` (a screenshot of the screen at a failure is left
# in the current folder), sets `tool` to the capture tool the app runs, keeps the caller's
# PIXELMARQUE_PLATFORM out, and gives helpers to start the app and find its windows and the
# capture tools it runs.

# shellcheck source=tests/rigs/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
export XSESSION_ARTIFACTS=$PWD
fail() { xsession_fail "$@"; }
unset PIXELMARQUE_PLATFORM
# The tool the app runs: installed in libexec, or beside it in the build tree.
tool=$(dirname "${app:?set app before sourcing app-rig.sh}")/../libexec/pixelmarque/pixelmarque-screencapture
if [ -x "$tool" ]; then tool=$(realpath "$tool"); else tool=$(dirname "$app")/pixelmarque-screencapture; fi

# "x y width height" of a window, on the screen.
geometry() {
    xdotool getwindowgeometry "$1" 2>/dev/null |
        awk '$1 == "Position:" { split($2, p, ","); x = p[1]; y = p[2] }
             $1 == "Geometry:" { split($2, s, "x"); print x, y, s[1], s[2] }'
}

# The visible windows titled Pixelmarque (editors, alerts, the stand-in window), without the
# tray icon, which bears the same title.
app_windows() {
    local id w h
    for id in $(xdotool search --onlyvisible --name '^Pixelmarque$' 2>/dev/null); do
        read -r _ _ w h < <(geometry "$id") || continue
        [ "$w" -le 48 ] || [ "$h" -le 48 ] || echo "$id"
    done | sort
}

# Waits up to `seconds` for a visible Pixelmarque window that is not among `known` (a list of
# ids) and prints its id.
new_window() {
    local known=$2 deadline=$((SECONDS + $1)) id
    while [ "$SECONDS" -le "$deadline" ]; do
        id=$(comm -13 <(echo "$known") <(app_windows) | head -n1)
        [ -z "$id" ] || {
            echo "$id"
            return 0
        }
        sleep 0.02
    done
    return 1
}

# Prints what "$@" prints once two runs 0.2 s apart agree: the window manager may still move a
# window it has just mapped, and a busy machine shows it late. Fails after 20 s.
settled() {
    local deadline=$((SECONDS + 20)) last="" now
    while [ "$SECONDS" -le "$deadline" ]; do
        now=$("$@") || true
        if [ -n "$now" ] && [ "$now" = "$last" ]; then
            echo "$now"
            return 0
        fi
        last=$now
        sleep 0.2
    done
    return 1
}
# Prints the id of the app's window inside trayer's panel: its tray icon.
tray_icon() {
    local px py pw ph x y id
    read -r px py pw ph < <(geometry "$(xdotool search --onlyvisible --classname '^panel$')")
    for id in $(xdotool search --onlyvisible --classname '^pixelmarque$'); do
        read -r x y _ _ < <(geometry "$id") || continue
        if [ "$x" -ge "$px" ] && [ "$x" -lt $((px + pw)) ] && [ "$y" -ge "$py" ] &&
            [ "$y" -lt $((py + ph)) ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

window_shown() { app_windows | grep -qx "$1"; }
window_gone() { ! window_shown "$1"; }

# The capture tools the app runs now: its children running the tool. An app that has ended
# runs none, and that is a failure of its own, never taken for a tool that ended.
tool_pids() { session_children "${app_pid:?no app started}" "$tool"; }
app_check() { session_ended "$app_pid" && fail "the app ($app_pid) has ended"; true; }
tool_count() { tool_pids | wc -l; }
tool_running() { app_check && [ -n "$(tool_pids)" ]; }
tool_ended() { app_check && [ -z "$(tool_pids)" ]; }
overlay_shown() { xdotool search --onlyvisible --classname '^pixelmarque-screencapture$'; }

clipboard_has_png() { xclip -selection clipboard -t TARGETS -o | grep -qx image/png; }

# Starts the app in the background with `args` (none: a plain start), sets `app_pid`, and waits
# until it says it is ready (READY=1 on NOTIFY_SOCKET): then its tray, hot keys and instance
# socket are in place and the request of its command line is queued.
app_start() {
    [ -n "${NOTIFY_SOCKET:-}" ] || session_listen_ready "$XSESSION_DIR/ready" ||
        fail "could not listen for the app's readiness"
    : >"$XSESSION_DIR/ready"
    "$app" "$@" 2>"$XSESSION_DIR/app.err" &
    app_pid=$!
    session_track "$app_pid"
    session_wait_until 60 grep -qx READY=1 "$XSESSION_DIR/ready" ||
        fail "the app did not get ready: $(cat "$XSESSION_DIR/app.err")"
}

# Shows a window of plain green, titled "target", of `size` at `position` ("+X+Y").
show_target_window() {
    local size=$1 position=$2 what=$3
    convert -size "$size" xc:'#3a7f2c' PNG24:"$XSESSION_DIR/green.png"
    display -title target -geometry "$position" "$XSESSION_DIR/green.png" >/dev/null 2>&1 &
    session_track $!
    session_wait_until 30 xdotool search --onlyvisible --name '^target$' ||
        fail "${what}the test window did not show"
}

# Checks that a capture's editor has the focus, copies its image to `file`, waits for the editor
# to close by itself and empties the clipboard, so that the next copy is told apart.
copy_editor_image() {
    local editor=$1 file=$2 what=$3
    local active
    active=$(xdotool getactivewindow 2>/dev/null || true)
    [ "$active" = "$editor" ] || fail "$what: the editor $editor is not focused (active: $active)"
    xdotool key ctrl+c
    session_wait_until 20 clipboard_has_png || fail "$what: no image/png on the clipboard"
    xclip -selection clipboard -t image/png -o >"$file"
    session_wait_until 20 sh -c "! xdotool getwindowname $editor" ||
        fail "$what: the editor did not close after the copy"
    echo | xclip -selection clipboard
}
