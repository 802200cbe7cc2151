#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The whole app on a headless sway whose portal has the wlr back-end alone (no Screenshot
# portal: the capture tool copies the outputs through screencopy), with two outputs at scales
# 1 and 2. `pixelmarque capture screen` and `capture area` open editors on the right pixels, at
# the pixels per point of the screens' largest scale: what the editor copies (Ctrl+C, read back
# with wl-paste) is the capture's pixels, recorded at 72 dpi times that scale.
#
# Usage: capture-sway-scales.sh <path to pixelmarque> <wlr-pointer>
set -euo pipefail
app=$(realpath "$1")
pointer=$2
tool=$(dirname "$app")/pixelmarque-screencapture
# shellcheck source=tests/rigs/waylandsession.sh
source "$(dirname "$0")/../rigs/waylandsession.sh"
fail() { waylandsession_fail "$@"; }
unset PIXELMARQUE_PLATFORM
[ -x "$tool" ] || fail "no capture tool beside the app: $tool"

waylandsession_start --output 1280x720 --backends wlr
work=$WAYLANDSESSION_DIR/scales
mkdir -m 0700 "$work"
convert -size 1280x720 xc: -seed 7 +noise Random -alpha off -depth 8 "$work/left.png"
convert -size 1600x1200 xc: -seed 8 +noise Random -alpha off -depth 8 "$work/right.png"
swaymsg output HEADLESS-1 bg "$work/left.png" stretch >/dev/null
swaymsg create_output >/dev/null
swaymsg output HEADLESS-2 resolution 1600x1200 position 1280 0 scale 2 >/dev/null
swaymsg output HEADLESS-2 bg "$work/right.png" stretch >/dev/null
shows() { # output file
    grim -o "$1" "$work/shown.png" && [ "$(compare -metric AE "$2" "$work/shown.png" null: 2>&1)" = 0 ]
}
session_wait_until 30 shows HEADLESS-1 "$work/left.png" || fail "no wallpaper on HEADLESS-1"
session_wait_until 30 shows HEADLESS-2 "$work/right.png" || fail "no wallpaper on HEADLESS-2"

waylandsession_start_app "$app" "$work"

tree() { swaymsg -t get_tree; }
app_windows() {
    tree | jq -r '.. | objects | select(.app_id? == "org.pixelmarque.Pixelmarque") | .id'
}
more_windows_than() { [ "$(app_windows | wc -l)" -gt "$1" ]; }
window_count_is() { [ "$(app_windows | wc -l)" = "$1" ]; }
overlays_cover() {
    [ "$(tree | jq '[.. | objects | select(.app_id? == "pixelmarque-screencapture")
        | select(.fullscreen_mode == 1)] | length')" = "$1" ]
}
clipboard_has_png() { wl-paste --list-types 2>/dev/null | grep -qx image/png; }
same_pixels() { # expected actual what
    local differ
    differ=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$3: $differ pixels differ from $(basename "$1")"
}
dpi_of() { printf '%.0f' "$(identify -units PixelsPerInch -format '%x' "$1")"; }
# Ctrl+C in the editor in front, pressed again every two seconds until an image comes (a window
# just shown may not have its keyboard yet); the PNG goes to `file`.
copy_editor() { # file what
    local deadline=$((SECONDS + 20))
    wl-copy --clear
    while [ "$SECONDS" -le "$deadline" ]; do
        # A Shift tap first: the first key a new virtual keyboard sends may be lost.
        wtype -k Shift_L -M ctrl c -m ctrl
        if session_wait_until 2 clipboard_has_png; then
            wl-paste --type image/png >"$1"
            wl-copy --clear
            return 0
        fi
    done
    fail "$2: Ctrl+C in the editor put no image on the clipboard: $(tree | jq -c '.. | objects | select(.app_id? != null) | [.id, .app_id, .name, .focused, .rect, .output]')"
}

# `capture screen` takes the primary output, HEADLESS-1 at scale 1, at its own pixels; the
# editor shows it at 2 pixels per point, the largest scale of the screens.
count=$(app_windows | wc -l)
"$app" capture screen || fail "'capture screen' exited with $?"
session_wait_until 30 more_windows_than "$count" || fail "capture screen: no editor: $(cat "$work/app.err")"
copy_editor "$work/screen.png" "capture screen"
session_wait_until 20 window_count_is "$count" || fail "capture screen: the editor did not close after its copy"
same_pixels "$work/left.png" "$work/screen.png" "capture screen, copied from its editor"
[ "$(dpi_of "$work/screen.png")" = 144 ] ||
    fail "capture screen: the editor's copy at $(dpi_of "$work/screen.png") dpi, not 144"
echo "ok capture screen at scales 1 and 2: the primary output's pixels in the editor, at 2 pixels per point (144 dpi)"

# An area dragged on HEADLESS-2: its own pixels, 402x402 for 201x201 logical pixels.
count=$(app_windows | wc -l)
"$app" capture area || fail "'capture area' exited with $?"
session_wait_until 30 overlays_cover 2 || fail "capture area: no overlays on both outputs"
"$pointer" 2080 720 move 1380 100 wait 100 down move 1400 120 move 1581 301 wait 200 up
session_wait_until 30 more_windows_than "$count" ||
    fail "capture area: no editor: $(cat "$work/app.err") $(tree | jq -c '.. | objects | select(.app_id? != null) | .app_id')"
copy_editor "$work/area.png" "capture area"
convert "$work/right.png" -crop 402x402+200+200 +repage "$work/expected.png"
same_pixels "$work/expected.png" "$work/area.png" "the area on the scale-2 output, copied from its editor"
[ "$(dpi_of "$work/area.png")" = 144 ] ||
    fail "capture area: the editor's copy at $(dpi_of "$work/area.png") dpi, not 144"
echo "ok capture area on the scale-2 output: its own 402x402 pixels in the editor, at 2 pixels per point"
