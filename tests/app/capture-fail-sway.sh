#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# A capture that fails, with the whole app and its real capture tool on a headless sway, and a
# stand-in Screenshot portal for the answers no real desktop gives on request
# (tests/rigs/screenshot-stand-in.py). Each failure shows the alert "Pixelmarque" with the
# tool's reason, read back as the user copies it (Tab, Ctrl+A, Ctrl+C, on a virtual keyboard),
# and the tool's line still reaches the app's standard error; the next capture then works:
#   - no portal on the bus at all, and a window to pick, which only a portal's dialog can do;
#   - a portal that refuses (response 2);
#   - a portal that never answers: a second request at once is dropped, one some seconds later
#     replaces the waiting tool and opens its editor, without any alert; left alone, the wait
#     ends in the alert within the tool's 30 s.
#
# Usage: capture-fail-sway.sh <path to pixelmarque>
set -euo pipefail
app=$(realpath "$1")
tool=$(dirname "$app")/pixelmarque-screencapture
stand_in=$(realpath "$(dirname "$0")/../rigs/screenshot-stand-in.py")
# shellcheck source=tests/rigs/waylandsession.sh
source "$(dirname "$0")/../rigs/waylandsession.sh"
fail() { waylandsession_fail "$@"; }
unset PIXELMARQUE_PLATFORM
[ -x "$tool" ] || fail "no capture tool beside the app: $tool"

waylandsession_start --output 1280x720 --no-portal
work=$WAYLANDSESSION_DIR/fail
mkdir -m 0700 "$work"
session_has_owner org.freedesktop.portal.Desktop && fail "a portal runs on the test bus"

waylandsession_start_app "$app" "$work"
app_check() { session_ended "$app_pid" && fail "the app has ended: $(cat "$work/app.err")"; true; }
tool_pids() { session_children "$app_pid" "$(realpath "$tool")"; }
tool_ended() { app_check && [ -z "$(tool_pids)" ]; }

tree() { swaymsg -t get_tree; }
# The app's windows, one "id type focused" a line.
app_windows() {
    tree | jq -r '.. | objects | select(.app_id? == "org.pixelmarque.Pixelmarque")
        | "\(.id) \(.type) \(.focused)"'
}
# The alert: floating, like the window that stands in for the tray here, but wider than
# tall where that one is a column of buttons.
alert_window() {
    tree | jq -r '.. | objects | select(.app_id? == "org.pixelmarque.Pixelmarque"
        and .type == "floating_con" and .rect.width > .rect.height) | .id' | head -n1
}
window_gone() { ! tree | jq -e ".. | objects | select(.id? == $1)" >/dev/null; }
alert_shown() { app_check && [ -n "$(alert_window)" ]; }
# Keys typed on a new virtual keyboard (one for each wtype): its first key is lost on its way,
# so a Shift tap goes first.
press() { wtype -k Shift_L -s 200 "$@"; }

# What the alert says, as the user copies it, then closed with Escape.
alert_text() { # what
    local id deadline=$((SECONDS + 20))
    id=$(alert_window)
    wl-copy --clear
    # The stand-in window for the tray comes back as the capture ends, and may take the focus
    # once the alert is up; the alert gets it back.
    sleep 0.5
    while [ "$SECONDS" -le "$deadline" ]; do
        swaymsg "[con_id=$id] focus" >/dev/null
        press -k Tab -s 200 -M ctrl -k a -k c -m ctrl
        if session_wait_until 2 sh -c 'wl-paste --no-newline 2>/dev/null | grep -q .'; then
            wl-paste --no-newline
            echo
            press -k Escape
            session_wait_until 20 window_gone "$id" ||
                fail "$1: the alert did not close with Escape"
            wl-copy --clear
            return 0
        fi
    done
    fail "$1: nothing could be copied from the alert"
}

capture() { "$app" capture "${1:-screen}" || fail "could not hand a capture to the running app"; }

expect_alert() { # what expected-text
    session_wait_until 40 alert_shown || fail "$1: no alert: $(tail -n 3 "$work/app.err")"
    local text
    text=$(alert_text "$1")
    [ "$text" = "$2" ] || fail "$1: the alert says: $text"
    session_wait_until 20 tool_ended || fail "$1: the capture tool still runs"
    grep -qxF "pixelmarque-screencapture : ${2#La capture a échoué : }" "$work/app.err" ||
        fail "$1: the tool's line is not on the app's standard error: $(tail -n 3 "$work/app.err")"
}

# An editor is tiled; the alert and the stand-in window for the tray float.
editor_in_front() {
    tree | jq -e '.. | objects | select(.app_id? == "org.pixelmarque.Pixelmarque"
        and .type == "con" and .focused)' >/dev/null
}
# A capture that works: an editor on the stand-in's picture, which its copy closes.
expect_editor() { # what
    local deadline=$((SECONDS + 30)) size
    session_wait_until 30 editor_in_front || fail "$1: no editor in front: $(app_windows)"
    wl-copy --clear
    while [ "$SECONDS" -le "$deadline" ]; do
        press -M ctrl -k c -m ctrl
        if session_wait_until 2 sh -c 'wl-paste --list-types 2>/dev/null | grep -qx image/png'; then
            size=$(wl-paste --type image/png | identify -format '%wx%h' -)
            [ "$size" = 200x100 ] || fail "$1: the editor shows a $size picture, not the portal's"
            wl-copy --clear
            return 0
        fi
    done
    fail "$1: Ctrl+C in the editor put no image on the clipboard"
}

# Without a portal sway's screens are still copied, but a window can only be picked in a dialog
# of the portal's.
capture window
expect_alert "no portal" \
    "La capture a échoué : aucun portail de bureau (xdg-desktop-portal) ne répond sur le bus de session ; sans lui, seuls une zone ou l'écran entier peuvent être capturés, pas une fenêtre."
echo "ok no portal, a window: the alert with the tool's reason, also on standard error"

convert -size 200x100 xc:'#3a7f2c' "$work/green.png"
# The tool removes the portal's file once it has read it, as it does a real portal's: each
# answer names a copy of its own.
answer_green() {
    local copy
    copy=$(mktemp "$work/answer.XXXXXX.png")
    cp "$work/green.png" "$copy"
    echo "answer file://$copy" >"$work/mode"
}
echo refuse >"$work/mode"
: >"$work/calls"
session_spawn "$work/stand-in.log" /usr/bin/python3 "$stand_in" "$work/mode" "$work/calls"
session_wait_until 30 session_has_owner org.freedesktop.portal.Desktop ||
    fail "the stand-in portal did not start: $(cat "$work/stand-in.log")"
calls() { grep -c '^call ' "$work/calls" || true; }
calls_are() { [ "$(calls)" = "$1" ]; }

capture
expect_alert "a refusal" \
    "La capture a échoué : le portail n'a pas pu faire la capture d'écran (réponse 2)."
answer_green
capture
expect_editor "after a refusal"
echo "ok a refusal: the alert with the tool's reason; the next capture opens its editor"

echo silent >"$work/mode"
capture
session_wait_until 30 calls_are 3 ||
    fail "the third capture did not reach the portal"
first_tool=$(tool_pids)
[ "$(wc -w <<<"$first_tool")" = 1 ] || fail "not one capture tool: $first_tool"
# A second press at once is the same request.
capture
sleep 1
if [ "$(calls)" != 3 ] || [ "$(tool_pids)" != "$first_tool" ]; then
    fail "a second request at once did not leave the waiting capture alone"
fi
sleep 2
answer_green
capture
session_wait_until 30 calls_are 4 ||
    fail "a later request did not replace the capture waiting on the portal"
expect_editor "replacing a capture the portal never answers"
session_ended "$first_tool" || fail "the replaced capture tool still runs"
[ -z "$(alert_window)" ] || fail "an alert showed for the replaced capture"
echo "ok a portal that never answers: a second request at once is dropped, a later one replaces it and opens its editor"

echo silent >"$work/mode"
start=$SECONDS
capture
expect_alert "a portal left waiting" \
    "La capture a échoué : le portail de capture d'écran n'a pas répondu à temps."
grep -q '^close ' "$work/calls" || fail "the timed-out request was not closed"
echo "ok a portal left waiting: the alert after $((SECONDS - start)) s, and the request closed"
