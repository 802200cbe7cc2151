#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The hot keys on sway, which offers programs no way to bind them: the lines the README gives for
# the sway configuration, loaded into a headless sway as written, and real key presses on a
# virtual keyboard (wtype). Checked with the whole app running: Ctrl+Shift+1 opens an editor on
# the whole screen, in front, pressed from another program's window and from our own editor;
# Ctrl+Shift+2 shows the area overlay and Ctrl+Shift+Alt+3 starts the window capture, each
# cancelled with Escape; each press starts exactly one capture, of the kind asked for.
#
# Usage: hotkeys-sway.sh <path to pixelmarque> <README.md>
set -euo pipefail
app=$(realpath "$1")
readme=$(realpath "$2")
tool=$(dirname "$app")/pixelmarque-screencapture
# shellcheck source=tests/rigs/waylandsession.sh
source "$(dirname "$0")/../rigs/waylandsession.sh"
fail() { waylandsession_fail "$@"; }
unset PIXELMARQUE_PLATFORM
[ -x "$tool" ] || fail "no capture tool beside the app: $tool"

# The README's sway lines. wtype's virtual keyboard brings a keymap of its own, in which the
# digits sit on other key codes than on a real keyboard, so `--to-code`, which binds the key codes
# of the configured layout, is left out here: the combinations and commands are what is tested.
readme_bindings() {
    sed -n '/^```sway$/,/^```$/p' "$readme" | grep '^bindsym ' | sed 's/ --to-code / /'
}
bindings=$(readme_bindings)
[ "$(wc -l <<<"$bindings")" = 3 ] || fail "the README has not three sway lines: $bindings"

waylandsession_start --output 1920x1080
work=$WAYLANDSESSION_DIR/hotkeys
mkdir -m 0700 "$work"
# `pixelmarque`, as the lines name it, is the app under test.
mkdir "$work/bin"
ln -s "$app" "$work/bin/pixelmarque"
while read -r line; do
    swaymsg -- "${line/ exec / exec PATH=$work/bin:\$PATH }" >/dev/null ||
        fail "sway refused the README line: $line"
done <<<"$bindings"

waylandsession_start_app "$app" "$work"

app_check() { session_ended "$app_pid" && fail "the app has ended: $(cat "$work/app.err")"; true; }
tool_pids() { session_children "$app_pid" "$(realpath "$tool")"; }
tool_ended() { app_check && [ -z "$(tool_pids)" ]; }
# The arguments of the one capture tool running, without its output path.
tool_arguments() {
    local pids
    pids=$(tool_pids)
    [ "$(wc -w <<<"$pids")" = 1 ] || return 1
    tr '\0' ' ' <"/proc/$pids/cmdline" | cut -d' ' -f2- | sed -E 's/ [^ ]*\.(bmp|png) *$//; s/ *$//'
}
# Waits up to 30 s for one capture tool and prints its arguments, read while it runs.
started_tool_arguments() {
    local deadline=$((SECONDS + 30)) arguments
    while [ "$SECONDS" -le "$deadline" ]; do
        app_check
        if arguments=$(tool_arguments 2>/dev/null); then
            echo "$arguments"
            return 0
        fi
        sleep 0.02
    done
    return 1
}
tree() { swaymsg -t get_tree; }
# The app's windows: its editors and, with no tray here, its stand-in window, which is shown
# anew (another id) after each capture.
app_windows() {
    tree | jq -r '.. | objects | select(.app_id? == "org.pixelmarque.Pixelmarque") | .id'
}
more_windows_than() { [ "$(app_windows | wc -l)" -gt "$1" ]; }
window_count_is() { [ "$(app_windows | wc -l)" = "$1" ]; }
overlay_shown() {
    tree | jq -e '.. | objects | select(.app_id? == "pixelmarque-screencapture")' >/dev/null
}
# Each wtype is a virtual keyboard of its own, and a new keyboard's first key is lost now and then
# (more often on a busy machine) while its keymap reaches the client: a Shift tap takes that place.
press() { wtype -k Shift_L -s 100 "$@"; }

# Another program's window, to press the keys from.
zenity --info --title target --text target >/dev/null 2>&1 &
session_track $!
target_shown() { tree | jq -e '.. | objects | select(.name? == "target" and .visible)' >/dev/null; }
session_wait_until 30 target_shown || fail "the test window did not show"
focus_target() { swaymsg '[title="^target$"] focus' >/dev/null || fail "could not focus the test window"; }

# What the focused window puts on the clipboard at Ctrl+C, as "WIDTHxHEIGHT": an editor copies
# its image and closes; any other window puts no image there. A window just shown may not have
# its keyboard yet, so Ctrl+C is pressed again every two seconds until an image comes.
copy_focused() { # what
    local deadline=$((SECONDS + 20)) size
    wl-copy --clear
    while [ "$SECONDS" -le "$deadline" ]; do
        press -M ctrl c -m ctrl
        if session_wait_until 2 clipboard_has_png; then
            size=$(wl-paste --type image/png | identify -format '%wx%h' -) ||
                fail "$1: the clipboard's PNG cannot be read"
            wl-copy --clear
            echo "$size"
            return 0
        fi
    done
    fail "$1: Ctrl+C in the focused window put no image on the clipboard"
}
clipboard_has_png() { wl-paste --list-types | grep -qx image/png; }

# Ctrl+Shift+1: the tool runs as for a full-screen capture and an editor opens in front, on the
# whole 1920x1080 screen; its copy closes it.
full_screen() {
    local what=$1 arguments count
    count=$(app_windows | wc -l)
    press -M ctrl -M shift 1 -m shift -m ctrl
    arguments=$(started_tool_arguments) || fail "$what: no capture started"
    [ "$arguments" = "-x -m" ] ||
        fail "$what: the capture tool runs with '$arguments', not a full-screen capture"
    session_wait_until 30 tool_ended || fail "$what: the capture tool did not end"
    session_wait_until 30 more_windows_than "$count" || fail "$what: no editor opened"
    [ "$(copy_focused "$what")" = 1920x1080 ] || fail "$what: the editor in front is not the capture"
    session_wait_until 20 window_count_is "$count" || fail "$what: the editor did not close after its copy"
}

# Escape, pressed again every two seconds until the capture ends: the overlay just shown may not
# have its keyboard yet.
escape_ends_capture() {
    local deadline=$((SECONDS + 30))
    while [ "$SECONDS" -le "$deadline" ]; do
        press -k Escape
        session_wait_until 2 tool_ended && return 0
    done
    return 1
}

# A combination that starts one capture of the given kind, cancelled with Escape.
cancelled() { # what arguments keys...
    local what=$1 expected=$2 arguments
    shift 2
    focus_target
    press "$@"
    arguments=$(started_tool_arguments) || fail "$what: no capture started"
    [ "$arguments" = "$expected" ] || fail "$what: the capture tool runs with '$arguments', not '$expected'"
    echo "$what"
}

focus_target
full_screen "Ctrl+Shift+1 from another window"
echo "ok Ctrl+Shift+1 from another window: a full-screen capture, its editor in front"
convert -size 200x100 xc:'#3a7f2c' "$work/green.png"
count=$(app_windows | wc -l)
"$app" open "$work/green.png" || fail "could not hand a file to the running app"
session_wait_until 30 more_windows_than "$count" || fail "the opened file showed no editor"
count=$(app_windows | wc -l)
full_screen "Ctrl+Shift+1 from our own editor"
# The capture's editor has closed after its copy; the opened file's editor is still there.
session_wait_until 20 window_count_is "$count" ||
    fail "the editor of the opened file went away: $(app_windows | wc -l) windows, not $count"
echo "ok Ctrl+Shift+1 from our own editor: a second editor in front, the first one kept"

count=$(app_windows | wc -l)
cancelled "Ctrl+Shift+2" "-i -x" -M ctrl -M shift 2 -m shift -m ctrl >/dev/null
session_wait_until 30 overlay_shown || fail "Ctrl+Shift+2 showed no overlay"
escape_ends_capture || fail "Escape did not end the area capture"
sleep 0.5
window_count_is "$count" || fail "a window showed after the area capture was cancelled"
echo "ok Ctrl+Shift+2: the area overlay, cancelled with Escape"

cancelled "Ctrl+Shift+Alt+3" "-i -W -x" -M ctrl -M shift -M alt 3 -m alt -m shift -m ctrl >/dev/null
escape_ends_capture || fail "Escape did not end the window capture"
sleep 0.5
window_count_is "$count" || fail "a window showed after the window capture was cancelled"
echo "ok Ctrl+Shift+Alt+3: a window capture through the portal's own selection, cancelled with Escape"
