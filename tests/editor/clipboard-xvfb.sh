#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Copies an annotated image from an editor on a real X server (Xvfb with openbox and a session
# bus, all started here) and reads the clipboard back with xclip, checking the offered types,
# the pixels and the resolution with ImageMagick, and the colour profile with exiftool: none for
# a plain image, the opened file's own for an image tagged with one.
# Usage: clipboard-xvfb.sh <path to ClipboardProbe>
set -euo pipefail
probe=$1
# shellcheck source=tests/rigs/xsession.sh
source "$(dirname "$0")/../rigs/xsession.sh"
fail() { xsession_fail "$@"; }
xsession_start
work=$XSESSION_DIR

export PIXELMARQUE_PLATFORM=null

# Runs the probe on an image (white when none is given), checks what it copied, then closes it.
# The profile file, when given, is the one both clipboard images must carry, byte for byte.
copy_and_check() {
    local name=$1 image=$2 profile=$3
    local dir="$work/$name"
    mkdir "$dir"
    mkfifo "$dir/in"
    "$probe" ${image:+"$image"} <"$dir/in" >"$dir/out" 2>"$dir/probe.log" &
    local pid=$!
    session_track "$pid"
    local keep
    exec {keep}>"$dir/in" # the probe lives while this stays open
    session_wait_until 30 grep -q copied "$dir/out" ||
        fail "$name: the probe did not copy: $(cat "$dir/probe.log")"

    local targets
    targets=$(xclip -selection clipboard -t TARGETS -o)
    echo "$targets" | grep -n -x -e image/png -e image/tiff >"$dir/order" || true
    [ "$(cut -d: -f2 "$dir/order" | tr '\n' ' ')" = "image/png image/tiff " ] ||
        fail "$name: targets not image/png then image/tiff: $(echo "$targets" | tr '\n' ' ')"
    echo "$targets" | grep -q -x 'image/jpeg' && fail "$name: more image types offered than png and tiff"

    xclip -selection clipboard -t image/png -o >"$dir/copy.png"
    local info resolution left right tinfo
    info=$(identify -format '%m %w %h' "$dir/copy.png")
    [ "$info" = "PNG 200 100" ] || fail "$name: PNG read back as '$info'"
    resolution=$(identify -units PixelsPerInch -format '%x' "$dir/copy.png" | cut -d' ' -f1)
    [ "$(printf '%.0f' "$resolution")" = 144 ] || fail "$name: PNG resolution is $resolution dpi"
    left=$(convert "$dir/copy.png" -format '%[pixel:p{50,50}]' info:)
    right=$(convert "$dir/copy.png" -format '%[pixel:p{150,50}]' info:)
    [ "$right" = "srgb(255,255,255)" ] || [ "$right" = "white" ] || fail "$name: right half is $right"
    [ "$left" != "$right" ] || fail "$name: the highlight is missing from the copy"

    xclip -selection clipboard -t image/tiff -o >"$dir/copy.tiff"
    tinfo=$(identify -format '%m %w %h' "$dir/copy.tiff")
    [ "$tinfo" = "TIFF 200 100" ] || fail "$name: TIFF read back as '$tinfo'"

    local copied
    for copied in "$dir/copy.png" "$dir/copy.tiff"; do
        exiftool -b -icc_profile "$copied" >"$copied.icc" || fail "$name: exiftool failed on $copied"
        if [ -n "$profile" ]; then
            cmp -s "$copied.icc" "$profile" ||
                fail "$name: $(basename "$copied") carries $(stat -c %s "$copied.icc") bytes of profile, not the source's"
        else
            [ ! -s "$copied.icc" ] || fail "$name: $(basename "$copied") carries a profile"
        fi
    done
    if [ -z "$profile" ]; then
        pngcheck -v "$dir/copy.png" | grep -q -e iCCP -e sRGB -e gAMA && fail "$name: the PNG has colour chunks"
    fi

    exec {keep}>&-
    session_wait_until 30 session_ended "$pid" || fail "$name: the probe did not end"
    echo "clipboard over X, $name: targets [$(echo "$targets" | tr "\n" " ")], PNG 200x100 at $resolution dpi, highlight present, TIFF 200x100"
}

copy_and_check plain "" ""

"$probe" --profile >"$work/p3.icc" || fail "the probe did not give its profile"
convert -size 200x100 xc:white -depth 8 -define png:color-type=2 -profile "$work/p3.icc" \
    "$work/p3.png" || fail "ImageMagick did not make the tagged image"
copy_and_check "Display P3" "$work/p3.png" "$work/p3.icc"
echo "profiles: none on a plain image's copy, the source's $(stat -c %s "$work/p3.icc") bytes on a tagged one's"
