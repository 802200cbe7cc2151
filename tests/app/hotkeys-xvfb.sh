#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The global hot keys of the real app on a private X session (Xvfb, openbox, trayer, a session
# bus), pressed with xdotool while another window has the focus. Another client holds
# Ctrl+Shift+2 from before the app starts: the app must leave it alone, say nothing, and keep
# the other keys. Checked: Ctrl+Shift+1 opens an editor on the whole screen, Ctrl+Shift+3 and
# the held Ctrl+Shift+2 start nothing, a press during a running capture starts nothing, and
# Num Lock on changes nothing; Ctrl+Shift+1 works as well while an editor of ours has the focus.
#
# Usage: hotkeys-xvfb.sh <path to pixelmarque>   (pixelmarque-screencapture lies beside it)
# On failure a screenshot of the screen is left in the current folder.
set -euo pipefail
app=$(realpath "$1")
# shellcheck source=tests/rigs/app-rig.sh
source "$(dirname "$0")/../rigs/app-rig.sh"
[ -x "$tool" ] || fail "no capture tool beside the app: $tool"

# Another program's passive grab of Ctrl+Shift+2 (keycode 11), held until it is stopped.
hold_ctrl_shift_2() {
    python3 -c '
import ctypes, sys, time
xcb = ctypes.CDLL("libxcb.so.1")
xcb.xcb_connect.restype = ctypes.c_void_p
xcb.xcb_get_setup.restype = ctypes.c_void_p
class Iterator(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]
xcb.xcb_setup_roots_iterator.restype = Iterator
connection = ctypes.c_void_p(xcb.xcb_connect(None, None))
screen = xcb.xcb_setup_roots_iterator(ctypes.c_void_p(xcb.xcb_get_setup(connection))).data
root = ctypes.c_uint32.from_address(screen).value
xcb.xcb_grab_key(connection, 1, ctypes.c_uint32(root), ctypes.c_uint16(0x5), ctypes.c_uint8(11), 1, 1)
xcb.xcb_flush(connection)
print("held", flush=True)
time.sleep(3600)
' >"$XSESSION_DIR/holder.out" 2>&1 &
    session_track $!
    session_wait_until 20 grep -qx held "$XSESSION_DIR/holder.out" ||
        fail "the test client could not grab Ctrl+Shift+2: $(cat "$XSESSION_DIR/holder.out")"
}

focus_other_window() {
    xdotool windowactivate --sync "$target" 2>/dev/null || fail "could not focus the test window"
}

# Ctrl+Shift+1: an editor on the whole 1600x1000 screen, in front; its copy closes it. The
# press comes while the test window has the focus, or while `focused` (a window id) has it.
full_screen() {
    local what=$1 focused=${2:-} before editor size
    if [ -n "$focused" ]; then
        xdotool windowactivate --sync "$focused" 2>/dev/null || fail "$what: could not focus $focused"
    else
        focus_other_window
    fi
    before=$(app_windows)
    xdotool key ctrl+shift+1
    editor=$(new_window 30 "$before") || fail "$what: Ctrl+Shift+1 opened no editor"
    copy_editor_image "$editor" "$XSESSION_DIR/full.png" "$what"
    size=$(identify -format '%wx%h' "$XSESSION_DIR/full.png")
    [ "$size" = 1600x1000 ] || fail "$what: the capture is $size, not the 1600x1000 screen"
}

# A combination that must start nothing: no tool, no window.
starts_nothing() {
    local keys=$1 before
    focus_other_window
    before=$(app_windows)
    xdotool key "$keys"
    sleep 0.8
    app_check
    [ "$(tool_count)" = 0 ] || fail "$keys started a capture"
    [ "$(app_windows)" = "$before" ] || fail "$keys showed a window: $(app_windows)"
}

# Ctrl+Shift+Alt+3 starts the window selection; Ctrl+Shift+1 meanwhile starts nothing more.
# Ctrl+Shift+1 while an editor of ours has the focus: the press reaches the grab all the same,
# and the capture opens a second editor in front of the first.
own_window_focused() {
    local before editor
    before=$(app_windows)
    "$app" open "$XSESSION_DIR/green.png" || fail "could not hand a file to the running app"
    editor=$(new_window 30 "$before") || fail "the opened file showed no editor"
    full_screen "Ctrl+Shift+1 from our own editor" "$editor"
    window_shown "$editor" || fail "the first editor went away during the capture"
    copy_editor_image "$editor" "$XSESSION_DIR/green-copy.png" "the first editor"
}

second_press() {
    focus_other_window
    local before
    before=$(app_windows)
    xdotool key ctrl+shift+alt+3
    session_wait_until 20 overlay_shown || fail "Ctrl+Shift+Alt+3 showed no window selection"
    xdotool key ctrl+shift+1
    sleep 0.8
    app_check
    [ "$(tool_count)" = 1 ] || fail "a second capture started during the first: $(tool_count)"
    xdotool key Escape
    session_wait_until 20 tool_ended || fail "the window selection did not end on Escape"
    sleep 0.3
    [ "$(app_windows)" = "$before" ] || fail "a window showed after Escape: $(app_windows)"
}

xsession_start --tray
hold_ctrl_shift_2
show_target_window 400x300 +600+400 ""
target=$(xdotool search --onlyvisible --name '^target$' | head -n1)

app_start
# The held combination is given up without a word.
[ -z "$(app_windows)" ] || fail "the app showed a window at start: $(app_windows)"

full_screen "Ctrl+Shift+1"
own_window_focused
starts_nothing ctrl+shift+3
starts_nothing ctrl+shift+2
second_press
xdotool key Num_Lock
full_screen "Ctrl+Shift+1 with Num Lock on"
xdotool key Num_Lock
echo "hot keys: Ctrl+Shift+1 captured the screen from another window (also with Num Lock on)" \
    "and from our own editor;" \
    "Ctrl+Shift+3 and the held Ctrl+Shift+2 started nothing; a second press during a capture" \
    "started nothing; no window at start"
