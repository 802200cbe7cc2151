#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Copies an annotated image from an editor on a real X server (Xvfb with openbox and a session
# bus, all started here) and reads the clipboard back with xclip, checking the offered types,
# the pixels and the resolution with ImageMagick.
# Usage: clipboard-xvfb.sh <path to ClipboardProbe>
set -euo pipefail
probe=$1
# shellcheck source=tests/rigs/xsession.sh
source "$(dirname "$0")/../rigs/xsession.sh"
fail() { xsession_fail "$@"; }
xsession_start
work=$XSESSION_DIR

export PIXELMARQUE_PLATFORM=null
mkfifo "$work/in"
"$probe" <"$work/in" >"$work/out" 2>"$work/probe.log" &
session_track $!
exec {keep}>"$work/in" # the probe lives while this stays open
session_wait_until 30 grep -q copied "$work/out" ||
    fail "the probe did not copy: $(cat "$work/probe.log")"

targets=$(xclip -selection clipboard -t TARGETS -o)
echo "$targets" | grep -n -x -e image/png -e image/tiff >"$work/order" || true
[ "$(cut -d: -f2 "$work/order" | tr '\n' ' ')" = "image/png image/tiff " ] ||
    fail "targets not image/png then image/tiff: $(echo "$targets" | tr '\n' ' ')"
echo "$targets" | grep -q -x 'image/jpeg' && fail "more image types offered than png and tiff"

xclip -selection clipboard -t image/png -o >"$work/copy.png"
info=$(identify -format '%m %w %h' "$work/copy.png")
[ "$info" = "PNG 200 100" ] || fail "PNG read back as '$info'"
resolution=$(identify -units PixelsPerInch -format '%x' "$work/copy.png" | cut -d' ' -f1)
[ "$(printf '%.0f' "$resolution")" = 144 ] || fail "PNG resolution is $resolution dpi"
left=$(convert "$work/copy.png" -format '%[pixel:p{50,50}]' info:)
right=$(convert "$work/copy.png" -format '%[pixel:p{150,50}]' info:)
[ "$right" = "srgb(255,255,255)" ] || [ "$right" = "white" ] || fail "right half is $right"
[ "$left" != "$right" ] || fail "the highlight is missing from the copy"

xclip -selection clipboard -t image/tiff -o >"$work/copy.tiff"
tinfo=$(identify -format '%m %w %h' "$work/copy.tiff")
[ "$tinfo" = "TIFF 200 100" ] || fail "TIFF read back as '$tinfo'"

exec {keep}>&-
echo "clipboard over X: targets [$(echo "$targets" | tr "\n" " ")], PNG 200x100 at $resolution dpi, highlight present, TIFF 200x100"
