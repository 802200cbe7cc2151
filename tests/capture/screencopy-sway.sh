#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The capture tool on a headless sway whose portal has the wlr back-end alone, as a sway user
# without xdg-desktop-portal-gtk has it: no Screenshot portal, so the tool copies the outputs
# through wlroots' screencopy itself. Checked pixel for pixel against grim, which reads the
# screen the same way, and against the wallpapers; areas are dragged with a real (virtual)
# pointer. Then every output transform, and a second output at scale 2 beside the first at
# scale 1.
# Usage: screencopy-sway.sh <pixelmarque-screencapture> <wlr-pointer>
set -euo pipefail
tool=$1
pointer=$2
# shellcheck source=tests/rigs/waylandsession.sh
source "$(dirname "$0")/../rigs/waylandsession.sh"
fail() { waylandsession_fail "$@"; }

waylandsession_start --output 1280x720 --backends wlr
gdbus introspect --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop | grep -q 'interface org.freedesktop.portal.Screenshot ' &&
    fail "the portal offers Screenshot with the wlr back-end alone"
work=$WAYLANDSESSION_DIR/capture
mkdir -m 0700 "$work"
# Random pixels, so that any shift, scaling or smoothing shows.
convert -size 1280x720 xc: -seed 7 +noise Random -alpha off -depth 8 "$work/left.png"
convert -size 1600x1200 xc: -seed 8 +noise Random -alpha off -depth 8 "$work/right.png"
swaymsg output HEADLESS-1 bg "$work/left.png" stretch >/dev/null
shows() { # output file
    grim -o "$1" "$work/shown.png" && [ "$(compare -metric AE "$2" "$work/shown.png" null: 2>&1)" = 0 ]
}
session_wait_until 30 shows HEADLESS-1 "$work/left.png" || fail "the wallpaper is not on the screen"

same_pixels() { # expected actual what
    local differ
    differ=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$3: $differ pixels differ from $(basename "$1")"
}
size_of() { identify -format '%wx%h' "$1"; }
dpi_of() { printf '%.0f' "$(identify -units PixelsPerInch -format '%x' "$1")"; }
crop() { convert "$1" -crop "$2" +repage "$3"; } # file geometry out
capture() { # file args...
    local file=$1
    shift
    rm -f "$file"
    timeout 20 "$tool" "$@" "$file" 2>"$work/stderr" || fail "$*: $(cat "$work/stderr")"
}
overlays_cover() { # count
    [ "$(swaymsg -t get_tree | jq '[.. | objects | select(.app_id? == "pixelmarque-screencapture")
        | select(.fullscreen_mode == 1)] | length')" = "$1" ]
}
# Drags from (x1, y1) to (x2, y2) of the layout, `extent` wide and high, on the overlays of an
# area capture into `file`.
drag() { # file extent x1 y1 x2 y2 overlays
    rm -f "$1"
    timeout 30 "$tool" -i -x "$1" 2>"$work/stderr" &
    local pid=$!
    session_wait_until 20 overlays_cover "$7" || fail "no overlays: $(cat "$work/stderr")"
    "$pointer" "${2%x*}" "${2#*x}" move "$3" "$4" wait 100 down move "$(($3 + 20))" "$(($4 + 20))" \
        move "$5" "$6" wait 200 up
    local status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] && [ -e "$1" ] || fail "drag ($3,$4)-($5,$6): status $status: $(cat "$work/stderr")"
}

one_output() {
    grim "$work/grim.png"
    local args
    for args in -x "-x -m"; do
        # shellcheck disable=SC2086
        capture "$work/full.png" $args
        same_pixels "$work/grim.png" "$work/full.png" "full screen ($args) against grim"
        same_pixels "$work/left.png" "$work/full.png" "full screen ($args) against the wallpaper"
        [ "$(dpi_of "$work/full.png")" = 72 ] || fail "$args at $(dpi_of "$work/full.png") dpi"
    done
    drag "$work/area.png" 1280x720 100 150 401 351 1
    crop "$work/grim.png" 301x201+100+150 "$work/expected.png"
    same_pixels "$work/expected.png" "$work/area.png" "dragged area"
    echo "ok no Screenshot portal: full screen, -m and a dragged 301x201 area through screencopy, pixel for pixel as grim reads them, 72 dpi"
}

# Window mode needs the portal's own selection; without it the tool says so.
no_window_mode() {
    local status=0
    timeout 20 "$tool" -i -W -x "$work/window.png" 2>"$work/stderr" || status=$?
    [ "$status" = 1 ] && [ "$(wc -l <"$work/stderr")" = 1 ] && [ ! -e "$work/window.png" ] &&
        grep -q 'pas une fenêtre' "$work/stderr" || fail "-W: status $status: $(cat "$work/stderr")"
    echo "ok -W without the portal: one French line, status 1, no file"
}

# HEADLESS-2 at scale 2 (1600x1200 pixels, 800x600 logical) right of HEADLESS-1 at scale 1: the
# layout is 2080x720 logical, 4160x1440 at the larger scale, as grim draws it. HEADLESS-2 keeps
# its own pixels; HEADLESS-1's are repeated 2x2 where grim smooths them; below HEADLESS-2 is black.
two_scales() {
    swaymsg create_output >/dev/null
    swaymsg output HEADLESS-2 resolution 1600x1200 position 1280 0 scale 2 >/dev/null
    swaymsg output HEADLESS-2 bg "$work/right.png" stretch >/dev/null
    session_wait_until 30 shows HEADLESS-2 "$work/right.png" || fail "no wallpaper on HEADLESS-2"
    grim "$work/grim.png"
    capture "$work/both.png" -x
    [ "$(size_of "$work/both.png")" = "$(size_of "$work/grim.png")" ] ||
        fail "both outputs: $(size_of "$work/both.png"), grim $(size_of "$work/grim.png")"
    crop "$work/grim.png" 1600x1200+2560+0 "$work/grim-right.png"
    crop "$work/both.png" 1600x1200+2560+0 "$work/both-right.png"
    same_pixels "$work/grim-right.png" "$work/both-right.png" "the scale-2 output against grim"
    same_pixels "$work/right.png" "$work/both-right.png" "the scale-2 output against its wallpaper"
    convert "$work/left.png" -sample 200% "$work/left-x2.png"
    crop "$work/both.png" 2560x1440+0+0 "$work/both-left.png"
    same_pixels "$work/left-x2.png" "$work/both-left.png" "the scale-1 output, its pixels doubled"
    [ "$(convert "$work/both.png" -crop 1600x240+2560+1200 -format '%[fx:maxima]' info:)" = 0 ] ||
        fail "the gap below HEADLESS-2 is not black"
    [ "$(dpi_of "$work/both.png")" = 144 ] || fail "both outputs at $(dpi_of "$work/both.png") dpi"
    capture "$work/primary.png" -x -m
    same_pixels "$work/left.png" "$work/primary.png" "-m: the first output at its own pixels"
    [ "$(dpi_of "$work/primary.png")" = 72 ] || fail "-m at $(dpi_of "$work/primary.png") dpi"
    echo "ok scales 1 and 2: the layout at scale 2 as grim lays it, the scale-2 output pixel for pixel, the other doubled, 144 dpi; -m the first output alone, 72 dpi"
}

# Each output's overlay shows its frozen pixels dimmed, one to one on the output's own pixels:
# the scale-1 one shrinks the doubled picture back. Below the hint, as Qt blends black at
# 110/255 over each pixel, give or take a rounding.
dimmed_as() { # output expected geometry
    grim -o "$1" "$work/overlay.png" || return 1
    crop "$work/overlay.png" "$3" "$work/overlay-part.png"
    [ "$(compare -metric AE -fuzz 1% "$2" "$work/overlay-part.png" null: 2>&1)" = 0 ]
}
overlays_show_frozen() {
    convert "$work/left.png" -evaluate multiply 0.568627 -crop 1280x520+0+200 +repage "$work/left-dimmed.png"
    convert "$work/right.png" -evaluate multiply 0.568627 -crop 1600x800+0+400 +repage "$work/right-dimmed.png"
    timeout 30 "$tool" -i -x "$work/cancelled.png" 2>"$work/stderr" &
    local pid=$!
    session_wait_until 20 overlays_cover 2 || fail "no overlays on both outputs: $(cat "$work/stderr")"
    session_wait_until 20 dimmed_as HEADLESS-1 "$work/left-dimmed.png" 1280x520+0+200 ||
        fail "the scale-1 output's overlay does not show its frozen pixels dimmed"
    session_wait_until 20 dimmed_as HEADLESS-2 "$work/right-dimmed.png" 1600x800+0+400 ||
        fail "the scale-2 output's overlay does not show its frozen pixels dimmed"
    wtype -s 300 -k Escape
    local status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] && [ ! -e "$work/cancelled.png" ] || fail "Escape: status $status"
    echo "ok overlays at scales 1 and 2: each output shows its own frozen pixels, dimmed"
}

# Areas on the two outputs: each at its own pixels and density; across both at the larger one.
two_scales_areas() {
    drag "$work/area-left.png" 2080x720 100 150 401 351 2
    crop "$work/left.png" 301x201+100+150 "$work/expected.png"
    same_pixels "$work/expected.png" "$work/area-left.png" "area on the scale-1 output"
    [ "$(dpi_of "$work/area-left.png")" = 72 ] || fail "area on scale 1 at $(dpi_of "$work/area-left.png") dpi"
    drag "$work/area-right.png" 2080x720 1380 100 1581 301 2
    crop "$work/grim.png" 402x402+2760+200 "$work/expected.png"
    same_pixels "$work/expected.png" "$work/area-right.png" "area on the scale-2 output against grim"
    [ "$(dpi_of "$work/area-right.png")" = 144 ] || fail "area on scale 2 at $(dpi_of "$work/area-right.png") dpi"
    drag "$work/area-across.png" 2080x720 1180 100 1381 201 2
    crop "$work/both.png" 402x202+2360+200 "$work/expected.png"
    same_pixels "$work/expected.png" "$work/area-across.png" "area across both outputs"
    [ "$(dpi_of "$work/area-across.png")" = 144 ] || fail "area across at $(dpi_of "$work/area-across.png") dpi"
    echo "ok areas at scales 1 and 2: on each output its own pixels at 72 and 144 dpi, across both at scale 2"
}

turned() {
    [ "$(swaymsg -t get_outputs | jq -r '.[] | select(.name == "HEADLESS-1") | .transform')" = "$1" ]
}
# swaybg redraws the turned output a moment after sway turns it: the two readers must agree on
# a screen that has settled.
same_as_grim() {
    timeout 20 "$tool" -x "$work/turned.png" 2>"$work/stderr" && grim "$work/grim.png" &&
        [ "$(compare -metric AE "$work/grim.png" "$work/turned.png" null: 2>&1)" = 0 ]
}

# The output turned and mirrored every way sway offers, against grim.
transforms() {
    local transform
    for transform in 90 180 270 flipped flipped-90 flipped-180 flipped-270 normal; do
        swaymsg output HEADLESS-1 transform "$transform" >/dev/null
        session_wait_until 10 turned "$transform" || fail "sway did not turn the output $transform"
        session_wait_until 10 same_as_grim ||
            same_pixels "$work/grim.png" "$work/turned.png" "output transform $transform"
    done
    echo "ok the eight output transforms, as grim reads them"
}

# Neither a portal nor a compositor to copy from: one line that names both.
nothing_to_ask() {
    local status=0
    WAYLAND_DISPLAY=wayland-gone timeout 20 "$tool" -x "$work/none.png" 2>"$work/stderr" || status=$?
    [ "$status" = 1 ] && [ "$(wc -l <"$work/stderr")" = 1 ] && [ ! -e "$work/none.png" ] ||
        fail "no compositor: status $status: $(cat "$work/stderr")"
    grep -q "^pixelmarque-screencapture : le portail de bureau n'offre pas la capture d'écran ; impossible de joindre le compositeur Wayland (wayland-gone)\.$" \
        "$work/stderr" || fail "no compositor: $(cat "$work/stderr")"
    echo "ok no Screenshot portal and no compositor: one French line naming both, status 1"
}

one_output
no_window_mode
nothing_to_ask
transforms
two_scales
overlays_show_frozen
two_scales_areas
