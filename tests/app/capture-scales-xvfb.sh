#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The whole app on an X session of two RandR monitors that Qt shows at scales 1 and 2
# (QT_SCREEN_SCALE_FACTORS by monitor name): `capture screen` and an area dragged on the
# scale-1 monitor open editors on the server's own pixels, at the pixels per point of the
# screens' largest scale, which the editor's copy records (144 dpi), read back with xclip.
#
# Usage: capture-scales-xvfb.sh <path to pixelmarque>
set -euo pipefail
app=$(realpath "$1")
# shellcheck source=tests/rigs/app-rig.sh
source "$(dirname "$0")/../rigs/app-rig.sh"
[ -x "$tool" ] || fail "no capture tool beside the app: $tool"

xsession_start --tray --screen 1600x1000
# The left monitor lower than the right one, which is the primary.
xrandr --setmonitor LEFT 1000/265x700/185+0+300 screen >/dev/null
xrandr --setmonitor '*RIGHT' 600/159x1000/265+1000+0 none >/dev/null
convert -size 1600x1000 xc: +noise Random -channel G -separate -threshold 50% \
    "$XSESSION_DIR/wallpaper.xbm"
xsetroot -bitmap "$XSESSION_DIR/wallpaper.xbm" -fg '#204080' -bg '#e0c040'
export QT_SCREEN_SCALE_FACTORS='LEFT=1;RIGHT=2'
app_start

same_pixels() { # expected actual what
    local differ
    differ=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$3: $differ pixels differ from $(basename "$1")"
}
dpi_of() { printf '%.0f' "$(identify -units PixelsPerInch -format '%x' "$1")"; }
# Runs `capture KIND`, then `steps` (a drag), and copies the new editor's image to `file`.
capture_to() { # kind file steps...
    local kind=$1 file=$2 before editor
    shift 2
    before=$(app_windows)
    "$app" capture "$kind" || fail "'capture $kind' exited with $?"
    if [ $# -gt 0 ]; then
        session_wait_until 30 overlay_shown || fail "capture $kind: no overlay"
        sleep 0.3
        xdotool "$@"
    fi
    editor=$(new_window 30 "$before") || fail "capture $kind: no editor: $(cat "$XSESSION_DIR/app.err")"
    copy_editor_image "$editor" "$file" "capture $kind"
}

import -window root "$XSESSION_DIR/root.png"
# The primary monitor, at scale 2.
capture_to screen "$XSESSION_DIR/screen.png"
convert "$XSESSION_DIR/root.png" -crop 600x1000+1000+0 +repage "$XSESSION_DIR/expected.png"
same_pixels "$XSESSION_DIR/expected.png" "$XSESSION_DIR/screen.png" "capture screen"
[ "$(dpi_of "$XSESSION_DIR/screen.png")" = 144 ] ||
    fail "capture screen: the editor's copy at $(dpi_of "$XSESSION_DIR/screen.png") dpi, not 144"
echo "ok capture screen: the primary monitor's pixels, the editor at 2 pixels per point (144 dpi)"

# An area on the scale-1 monitor: its pixels, shown at the largest scale all the same.
capture_to area "$XSESSION_DIR/area.png" mousemove 100 400 mousedown 1 mousemove 200 450 \
    mousemove 301 501 mouseup 1
convert "$XSESSION_DIR/root.png" -crop 201x101+100+400 +repage "$XSESSION_DIR/expected.png"
same_pixels "$XSESSION_DIR/expected.png" "$XSESSION_DIR/area.png" "capture area on the scale-1 monitor"
[ "$(dpi_of "$XSESSION_DIR/area.png")" = 144 ] ||
    fail "capture area: the editor's copy at $(dpi_of "$XSESSION_DIR/area.png") dpi, not 144"
echo "ok capture area on the scale-1 monitor: its 201x101 pixels, the editor at 2 pixels per point (144 dpi)"
