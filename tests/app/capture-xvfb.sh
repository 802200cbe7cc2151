#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Screen captures through the real app and the real capture tool, on a private X session
# (Xvfb, openbox, trayer, a session bus), driven by xdotool and read back with xclip and
# ImageMagick: the whole screen, an area dragged with the mouse, Escape, a window, and the
# delayed capture. Each capture's editor must take the keyboard focus, and no capture file may
# remain afterwards.
#
# Usage: capture-xvfb.sh <path to pixelmarque>   (pixelmarque-screencapture lies beside it)
# On failure a screenshot of the screen is left in the current folder.
set -euo pipefail
app=$(realpath "$1")
# shellcheck source=tests/rigs/app-rig.sh
source "$(dirname "$0")/../rigs/app-rig.sh"
[ -x "$tool" ] || fail "no capture tool beside the app: $tool"

ms_since() { echo $(((${EPOCHREALTIME/./} - ${1/./}) / 1000)); }

captures_left() { ls -A "$XDG_RUNTIME_DIR/pixelmarque/captures" 2>/dev/null; }

capture() {
    "$app" capture "$1" 2>>"$XSESSION_DIR/launch.err" || fail "'capture $1' exited with $?"
}

# Takes the editor's image as copy_editor_image does, and checks that no capture file remains.
take_editor_image() {
    copy_editor_image "$@"
    [ -z "$(captures_left)" ] || fail "$3: capture files left: $(captures_left)"
}

# Number of pixels that differ between two images of the same size.
differing_pixels() {
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

# A wallpaper of random noise: any shift of a captured area shows in its pixels.
make_wallpaper() {
    convert -size 1600x1000 xc: +noise Random -channel G -separate -threshold 50% \
        "$XSESSION_DIR/wallpaper.xbm"
    xsetroot -bitmap "$XSESSION_DIR/wallpaper.xbm" -fg '#204080' -bg '#e0c040'
}

full_screen() {
    import -window root "$XSESSION_DIR/screen.png"
    local before
    before=$(app_windows)
    capture screen
    local editor
    editor=$(new_window 30 "$before") || fail "full screen: no editor"
    take_editor_image "$editor" "$XSESSION_DIR/full.png" "full screen"
    local size
    size=$(identify -format '%wx%h' "$XSESSION_DIR/full.png")
    [ "$size" = 1600x1000 ] || fail "full screen: the capture is $size, not 1600x1000"
    local diff
    diff=$(differing_pixels "$XSESSION_DIR/full.png" "$XSESSION_DIR/screen.png")
    if [ "$diff" != 0 ]; then
        compare "$XSESSION_DIR/full.png" "$XSESSION_DIR/screen.png" -compose src -format '%@' info: >&2 || true
        fail "full screen: $diff pixels differ from import -window root"
    fi
}

area() {
    import -window root "$XSESSION_DIR/screen.png"
    local before
    before=$(app_windows)
    local asked=$EPOCHREALTIME
    capture area
    session_wait_until 30 overlay_shown || fail "area: no selection overlay"
    local shown
    shown=$(ms_since "$asked")
    xdotool mousemove 210 130 mousedown 1 mousemove 300 200 mousemove 530 370 mouseup 1
    local editor
    editor=$(new_window 30 "$before") || fail "area: no editor after the drag"
    take_editor_image "$editor" "$XSESSION_DIR/area.png" "area"
    local size
    size=$(identify -format '%wx%h' "$XSESSION_DIR/area.png")
    [ "$size" = 320x240 ] || fail "area: the capture is $size, not the dragged 320x240"
    convert "$XSESSION_DIR/screen.png" -crop 320x240+210+130 +repage "$XSESSION_DIR/want.png"
    local diff
    diff=$(differing_pixels "$XSESSION_DIR/area.png" "$XSESSION_DIR/want.png")
    [ "$diff" = 0 ] || fail "area: $diff pixels differ from the dragged rectangle of the screen"
    area_overlay_ms=$shown
}

escape() {
    local before
    before=$(app_windows)
    capture area
    session_wait_until 30 overlay_shown || fail "escape: no selection overlay"
    xdotool key Escape
    session_wait_until 20 tool_ended || fail "escape: the tool still runs"
    sleep 0.3
    [ "$(app_windows)" = "$before" ] || fail "escape: a window showed: $(app_windows)"
    [ -z "$(captures_left)" ] || fail "escape: capture files left: $(captures_left)"
}

window() {
    show_target_window 420x260 +700+500 "window: "
    sleep 0.3
    import -window root "$XSESSION_DIR/screen2.png"
    local before
    before=$(app_windows)
    capture window
    session_wait_until 30 overlay_shown || fail "window: no selection overlay"
    xdotool mousemove 900 620 sleep 0.2 click 1
    local editor
    editor=$(new_window 30 "$before") || fail "window: no editor after the click"
    take_editor_image "$editor" "$XSESSION_DIR/window.png" "window"
    # The framed window as the window manager draws it: the client and openbox's decorations.
    local size
    size=$(identify -format '%wx%h' "$XSESSION_DIR/window.png")
    local w=${size%x*} h=${size#*x}
    if [ "$w" -lt 420 ] || [ "$w" -gt 440 ] || [ "$h" -lt 260 ] || [ "$h" -gt 300 ]; then
        fail "window: the capture is $size, not the 420x260 window with its frame"
    fi
    # The client's pixels are all inside, unchanged.
    local green
    green=$(convert "$XSESSION_DIR/window.png" -fill black +opaque '#3a7f2c' -trim \
        -format '%wx%h' info:)
    [ "$green" = 420x260 ] || fail "window: the window's own 420x260 show as $green"
}

# Prints when the first capture tool the app runs started, in milliseconds since boot, as soon
# as there is one; fails after `seconds`, or when the tool ends before its start is read.
tool_started_ms() {
    local deadline=$((SECONDS + $1)) pid
    while [ "$SECONDS" -le "$deadline" ]; do
        pid=$(tool_pids | head -n1)
        if [ -n "$pid" ]; then
            session_started_ms "$pid" || fail "delayed: the tool $pid ended before its start was read"
            return 0
        fi
        sleep 0.02
    done
    fail "delayed: the tool did not start"
}

# The app waits a quarter of a second before it runs the tool, which counts the five seconds:
# the bounds check that order, with room for a busy machine, not the speed.
delayed() {
    local before
    before=$(app_windows)
    local asked=$EPOCHREALTIME asked_uptime
    asked_uptime=$(session_uptime_ms)
    capture delayed
    local started
    started=$(($(tool_started_ms 20) - asked_uptime))
    local editor
    editor=$(new_window 40 "$before") || fail "delayed: no editor"
    local shown
    shown=$(ms_since "$asked")
    # The start time is counted in clock ticks of 10 ms.
    if [ "$started" -lt 200 ] || [ "$started" -ge 4000 ]; then
        fail "delayed: the tool started $started ms after the request, not after the quarter second and well before five"
    fi
    if [ "$shown" -lt 5200 ]; then
        fail "delayed: the editor showed $shown ms after the request, before the five seconds had run"
    fi
    take_editor_image "$editor" "$XSESSION_DIR/delayed.png" "delayed"
    delayed_ms="$started/$shown"
}

xsession_start --tray
make_wallpaper
app_start
full_screen
area
escape
window
delayed
echo "captures: full screen equals import -window root; area 320x240 exact (overlay after" \
    "${area_overlay_ms} ms); Escape left nothing; window capture framed; delayed tool/editor" \
    "at ${delayed_ms} ms; every editor focused; no capture file left"
