#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The capture tool on a real X server (Xvfb, openbox), driven by xdotool and checked against
# ImageMagick's own grab of the screen, pixel for pixel.
# Usage: capture-xvfb.sh <pixelmarque-screencapture> <CaptureTestHelper>
set -euo pipefail
tool=$1
helper=$2
source "$(dirname "$0")/../rigs/xsession.sh"
fail() { xsession_fail "$@"; }

xsession_start --screen 1600x1000
work=$XSESSION_DIR/capture
mkdir -m 0700 "$work"
# A wallpaper in which every pixel has a colour of its own, so any shift shows.
"$helper" wallpaper 1600 1000 "$work/wallpaper.png"
display -window root "$work/wallpaper.png" || true
import -window root "$work/root.png"
[ "$(compare -metric AE "$work/root.png" "$work/wallpaper.png" null: 2>&1)" = 0 ] ||
    fail "the wallpaper is not on the screen"

same_pixels() { # expected actual what
    local differ
    differ=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$3: $differ pixels differ from $(basename "$1")"
}
size_of() { identify -format '%wx%h' "$1"; }
dpi_of() { printf '%.0f' "$(identify -units PixelsPerInch -format '%x' "$1")"; }
crop_root() { convert "$work/root.png" -crop "$1" +repage "$2"; }
overlays() { xdotool search --onlyvisible --name '^pixelmarque-screencapture$' 2>/dev/null | wc -l; }
overlays_at_least() { [ "$(overlays)" -ge "$1" ]; }
mean_of() { convert "$1" -crop "$2" -format '%[fx:mean]' info:; }

# While a drag is held: the screen as the overlay shows it must be the frozen screen itself
# inside the selection (`rect`) and darker far outside it, once the overlay has repainted after
# the last move.
overlay_as_expected() {
    local rect=$1 shown frozen
    import -window root "$work/overlay.png" || return 1
    convert "$work/overlay.png" -crop "$rect" +repage "$work/overlay-inside.png"
    [ "$(compare -metric AE "$work/root-inside.png" "$work/overlay-inside.png" null: 2>&1)" = 0 ] ||
        return 1
    shown=$(mean_of "$work/overlay.png" 100x100+1400+800)
    frozen=$(mean_of "$work/root.png" 100x100+1400+800)
    awk -v s="$shown" -v f="$frozen" 'BEGIN { exit !(s < 0.75 * f) }'
}
check_overlay() {
    local rect=$1 what=$2
    crop_root "$rect" "$work/root-inside.png"
    session_wait_until 20 overlay_as_expected "$rect" && return 0
    # Say which of the two failed.
    same_pixels "$work/root-inside.png" "$work/overlay-inside.png" "$what: inside the selection"
    fail "$what: not dimmed outside"
}

# Runs the tool in the background; `finish` waits for it and sets $status.
start() {
    timeout 30 "$tool" "$@" 2>"$work/stderr" &
    tool_pid=$!
}
finish() {
    status=0
    wait "$tool_pid" || status=$?
}
# Waits for `count` overlays, then a moment for the keyboard grab that follows their mapping.
wait_overlays() {
    local count=${1:-1}
    session_wait_until 15 overlays_at_least "$count" || fail "no overlay: $(cat "$work/stderr")"
    sleep 0.3
}

full_screen() {
    "$tool" -x -m "$work/full.png"
    [ "$(size_of "$work/full.png")" = 1600x1000 ] || fail "full screen is $(size_of "$work/full.png")"
    same_pixels "$work/root.png" "$work/full.png" "full screen"
    [ "$(dpi_of "$work/full.png")" = 72 ] || fail "full screen at $(dpi_of "$work/full.png") dpi"
    pngcheck -v "$work/full.png" | grep -q 'pHYs.*2835x2835 pixels/meter' || fail "no 72 dpi pHYs"
    # The same through plain GetImage, as without MIT-SHM.
    PIXELMARQUE_CAPTURE_SHM=0 "$tool" -x "$work/getimage.png"
    same_pixels "$work/root.png" "$work/getimage.png" "full screen without MIT-SHM"
    # The app's own file, read once and deleted: a plain BMP of the same image, 64 bytes of header
    # and then the pixels, 4 bytes each.
    PIXELMARQUE_CAPTURE_FILE=private "$tool" -x -m "$work/private.bmp"
    [ "$(identify -format "%m %z" "$work/private.bmp")" = "BMP3 8" ] || fail "private file not a plain BMP"
    [ "$(stat -c %s "$work/private.bmp")" = $((64 + 1600 * 1000 * 4)) ] || fail "private file not of raw pixels"
    same_pixels "$work/full.png" "$work/private.bmp" "the app's private file"
    [ "$(dpi_of "$work/private.bmp")" = 72 ] || fail "private file not at 72 dpi"
    # The server writes its pixels into the file, unnamed until complete; over a file already
    # there, or read without MIT-SHM, it is written the usual way, with the same result.
    mkdir -m 0700 "$work/private"
    echo "an older file" >"$work/private/there.bmp"
    PIXELMARQUE_CAPTURE_FILE=private "$tool" -x -m "$work/private/there.bmp"
    PIXELMARQUE_CAPTURE_FILE=private PIXELMARQUE_CAPTURE_SHM=0 "$tool" -x -m "$work/private/plain.bmp"
    for file in there plain; do
        same_pixels "$work/full.png" "$work/private/$file.bmp" "the app's private file ($file)"
    done
    [ "$(ls -A "$work/private" | tr '\n' ' ')" = "plain.bmp there.bmp " ] ||
        fail "left beside the app's files: $(ls -A "$work/private")"
    echo "ok full screen: 1600x1000 equal to import's, pHYs 72 dpi, MIT-SHM and GetImage alike, the app's file too"
}

delayed() {
    local before=$SECONDS
    "$tool" -x -m -T 1 "$work/delayed.png"
    same_pixels "$work/root.png" "$work/delayed.png" "delayed capture"
    [ $((SECONDS - before)) -ge 1 ] || fail "-T 1 did not wait"
    echo "ok -T 1 waits, then captures"
}

screen_is_root() {
    import -window root "$work/now.png" &&
        [ "$(compare -metric AE "$work/root.png" "$work/now.png" null: 2>&1)" = 0 ]
}

# With PIXELMARQUE_CAPTURE_CUE=SECONDS the tool grabs once a line comes on its standard input,
# not before, as the app has it when its own windows must leave first: a window on the screen
# when the tool starts, gone when the cue comes, is not in the capture. Without a cue it grabs
# after SECONDS all the same.
cue() {
    local fifo=$work/cue.fifo cue window_pid
    mkfifo "$fifo"
    "$helper" window 320 200 '#cc3366' >"$work/cue-window.log" 2>&1 &
    window_pid=$!
    session_track "$window_pid"
    session_wait_until 30 xdotool search --onlyvisible --name '^capture-test-window$' ||
        fail "cue: the test window did not show"
    sleep 0.3
    # Far longer than the test needs, however busy the machine.
    PIXELMARQUE_CAPTURE_CUE=25 timeout 30 "$tool" -x -m "$work/cued.png" <"$fifo" 2>"$work/stderr" &
    tool_pid=$!
    exec {cue}>"$fifo"
    sleep 1
    [ ! -e "$work/cued.png" ] || fail "cue: the tool grabbed the screen before its cue"
    kill -0 "$tool_pid" 2>/dev/null || fail "cue: the tool ended before its cue"
    kill "$window_pid"
    session_wait_until 20 screen_is_root || fail "cue: the test window does not leave"
    # A tool gone meanwhile is told as such, not by a silent SIGPIPE.
    trap '' PIPE
    echo >&"$cue" 2>/dev/null || fail "cue: the tool no longer waits for its cue"
    trap - PIPE
    exec {cue}>&-
    finish
    [ "$status" = 0 ] || fail "cue: exit status $status: $(cat "$work/stderr")"
    same_pixels "$work/root.png" "$work/cued.png" "capture after the cue"

    local asked=$EPOCHREALTIME
    PIXELMARQUE_CAPTURE_CUE=2 timeout 30 "$tool" -x -m "$work/uncued.png" <"$fifo" 2>"$work/stderr" &
    tool_pid=$!
    exec {cue}>"$fifo"
    finish
    local waited=$(((${EPOCHREALTIME/./} - ${asked/./}) / 1000))
    exec {cue}>&-
    [ "$status" = 0 ] && [ -e "$work/uncued.png" ] || fail "no cue: no capture ($status)"
    [ "$waited" -ge 2000 ] || fail "no cue: the tool grabbed after $waited ms, before two seconds"
    echo "ok cue: the screen grabbed once the cue came, not before; without one after $waited ms (2 s asked)"
}

area() {
    start -i -x "$work/area.png"
    wait_overlays
    xdotool mousemove 100 150 mousedown 1 mousemove 250 250 mousemove 401 351
    check_overlay 301x201+100+150 "overlay"
    xdotool mouseup 1
    finish
    [ "$status" = 0 ] || fail "area capture exited with $status: $(cat "$work/stderr")"
    crop_root 301x201+100+150 "$work/area-expected.png"
    same_pixels "$work/area-expected.png" "$work/area.png" "dragged area"
    [ "$(overlays)" = 0 ] || fail "the overlay stayed"
    echo "ok area: the overlay shows the frozen screen, dimmed outside the selection; the dragged 301x201 rectangle at (100,150), pixel for pixel"
}

# How many pixels of `file`'s `rect` have exactly the colour `color`.
pixels_of() { # file rect color
    convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" \
        -format '%[fx:round(mean*w*h)]' info:
}
# Near-white pixels: the dimmed wallpaper has none, the hint's letters are.
white_pixels() { # file rect
    convert "$1" -crop "$2" +repage -colorspace gray -threshold 86% -format '%[fx:round(mean*w*h)]' info:
}
color_at() { convert "$work/root.png" -format "%[pixel:p{$1,$2}]" info:; }
first_frame_dimmed() {
    import -window root "$work/first.png" || return 1
    shown=$(mean_of "$work/first.png" 100x100+1400+800)
    frozen=$(mean_of "$work/root.png" 100x100+1400+800)
    awk -v s="$shown" -v f="$frozen" 'BEGIN { exit !(s < 0.75 * f) }'
}

# The overlay's first frame, before any motion, says that the capture began: the screen dimmed
# far from the pointer, a hint at the top whose letters are brighter than anything the dimmed
# screen has, and beside the pointer a magnifier showing the frozen pixels under it, `cell`
# screen pixels for each. A drag over where all of that was saves the frozen screen alone.
first_frame() {
    local cell=$1 what=$2 shown frozen n
    xdotool mousemove 800 500
    start -i -x "$work/first-area.png"
    wait_overlays
    session_wait_until 20 first_frame_dimmed || fail "$what: the first frame is not dimmed"
    n=$(white_pixels "$work/first.png" 1600x100+0+0)
    [ "$n" -gt 300 ] || fail "$what: no hint at the top ($n bright pixels)"
    [ "$(white_pixels "$work/root.png" 1600x100+0+0)" = 0 ] || fail "the wallpaper has bright pixels"
    local dx dy
    for dx in 0 2 -7; do
        for dy in 0 7; do
            n=$(pixels_of "$work/first.png" 700x700+500+200 "$(color_at $((800 + dx)) $((500 + dy)))")
            [ "$n" -ge $((cell * cell - 2 * cell)) ] ||
                fail "$what: the pixel at (+$dx,+$dy) from the pointer is not magnified ($n pixels)"
        done
    done
    # Nowhere else is the frozen screen shown as it is.
    n=$(pixels_of "$work/first.png" 100x100+1400+800 "$(color_at 1450 850)")
    [ "$n" = 0 ] || fail "$what: undimmed far from the pointer"
    xdotool mousemove 1200 5 mousedown 1 mousemove 1000 300 mousemove 700 700 mouseup 1
    finish
    [ "$status" = 0 ] || fail "$what: exited with $status: $(cat "$work/stderr")"
    crop_root 500x695+700+5 "$work/first-expected.png"
    same_pixels "$work/first-expected.png" "$work/first-area.png" "$what: area over the hint and the magnifier"
    echo "ok $what: the first frame dimmed, with the hint and a magnifier of $cell pixels a pixel; the capture has none of it"
}

cancelled() {
    local how
    for how in escape right-click; do
        start -i -x "$work/cancelled.png"
        wait_overlays
        if [ "$how" = escape ]; then
            xdotool mousemove 300 300 mousedown 1 mousemove 500 500 key Escape mouseup 1
        else
            xdotool mousemove 300 300 mousedown 1 mousemove 500 500 click 3 mouseup 1
        fi
        finish
        [ "$status" = 0 ] || fail "$how: exit status $status"
        [ ! -e "$work/cancelled.png" ] || fail "$how left a file"
        [ ! -s "$work/stderr" ] || fail "$how printed: $(cat "$work/stderr")"
    done
    [ -z "$(ls -A "$work" | grep pixelmarque || true)" ] || fail "a temporary file was left"
    echo "ok Escape and right click: no file, exit status 0, nothing printed"
}

# Prints the test window's framed rectangle as WxH+X+Y, from its frame extents.
framed_rect() {
    local id=$1 info left right top bottom
    info=$(xwininfo -id "$id")
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    local x y w h
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
    echo "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top)) $left $top"
}

window_mode() {
    "$helper" window 320 200 '#3366cc' >"$work/window.log" 2>&1 &
    session_track $!
    session_wait_until 30 xdotool search --onlyvisible --name '^capture-test-window$' ||
        fail "the test window did not show"
    local id
    id=$(xdotool search --onlyvisible --name '^capture-test-window$' | head -1)
    xdotool windowmove --sync "$id" 600 300
    session_wait_until 20 xprop -id "$id" _NET_FRAME_EXTENTS || fail "openbox gave no frame"
    sleep 0.3
    local rect left top
    read -r rect left top < <(framed_rect "$id")
    [ "$left" -gt 0 ] && [ "$top" -gt 0 ] || fail "the window has no frame: $rect"
    import -window root "$work/root-window.png"
    convert "$work/root-window.png" -crop "$rect" +repage "$work/window-expected.png"
    local how
    for how in -W space; do
        rm -f "$work/window.png"
        if [ "$how" = -W ]; then start -i -W -x "$work/window.png"; else start -i -x "$work/window.png"; fi
        wait_overlays
        [ "$how" = -W ] || xdotool key space
        xdotool mousemove 700 380 sleep 0.1 click 1
        finish
        [ "$status" = 0 ] || fail "window capture ($how) exited with $status: $(cat "$work/stderr")"
        same_pixels "$work/window-expected.png" "$work/window.png" "window ($how)"
    done
    local inside
    inside=$(convert "$work/window.png" -format "%[hex:p{$((left + 10)),$((top + 10))}]" info:)
    [ "$inside" = 3366CC ] || [ "$inside" = 3366CCFF ] || fail "the window's inside is $inside"
    xdotool windowkill "$id" 2>/dev/null || true
    echo "ok window mode (-W, and Space from area mode): the framed window $rect"
}

high_density() {
    echo 'Xft.dpi: 192' | xrdb -nocpp -merge
    "$tool" -x -m "$work/hidpi.png"
    same_pixels "$work/root.png" "$work/hidpi.png" "capture at ratio 2"
    [ "$(dpi_of "$work/hidpi.png")" = 144 ] || fail "ratio 2 gave $(dpi_of "$work/hidpi.png") dpi"
    PIXELMARQUE_CAPTURE_FILE=private "$tool" -x -m "$work/hidpi-private.bmp"
    same_pixels "$work/hidpi.png" "$work/hidpi-private.bmp" "the app's private file at ratio 2"
    [ "$(dpi_of "$work/hidpi-private.bmp")" = 144 ] || fail "the app's file at ratio 2 is not at 144 dpi"
    first_frame 16 "first frame at ratio 2"
    start -i -x "$work/hidpi-area.png"
    wait_overlays
    xdotool mousemove 201 101 mousedown 1 mousemove 300 200 mousemove 351 251
    check_overlay 150x150+201+101 "overlay at ratio 2"
    xdotool mouseup 1
    finish
    crop_root 150x150+201+101 "$work/hidpi-expected.png"
    same_pixels "$work/hidpi-expected.png" "$work/hidpi-area.png" "area at ratio 2"
    xprop -root -remove RESOURCE_MANAGER
    echo "ok device pixel ratio 2 (Xft.dpi 192): pHYs 144 dpi, the overlay one to one, areas in device pixels"
}

bad_input() {
    local victim=$work/victim.txt
    echo precious >"$victim"
    # Planted by another user: the link rule never follows it.
    ln -s "$victim" "$work/link.png"
    chown -h nobody "$work/link.png"
    local case args
    while IFS='|' read -r case args; do
        status=0
        # shellcheck disable=SC2086
        "$tool" $args 2>"$work/stderr" || status=$?
        [ "$status" != 0 ] || fail "$case: accepted"
        [ "$(wc -l <"$work/stderr")" = 1 ] || fail "$case: not one line: $(cat "$work/stderr")"
        grep -q '^pixelmarque-screencapture : ' "$work/stderr" || fail "$case: $(cat "$work/stderr")"
    done <<EOF2
unknown flag|-q $work/bad.png
no path|-x -m
negative delay|-T -3 $work/bad.png
non-numeric delay|-T soon $work/bad.png
missing folder|-x $work/none/bad.png
another user's symbolic link|-x -m $work/link.png
EOF2
    grep -q 'lien symbolique' "$work/stderr" || fail "the link is not named: $(cat "$work/stderr")"
    [ "$(cat "$victim")" = precious ] && [ -L "$work/link.png" ] || fail "the link was written through"
    [ ! -e "$work/bad.png" ] || fail "a file was written"
    status=0
    env -u DISPLAY "$tool" -x "$work/bad.png" 2>"$work/stderr" || status=$?
    [ "$status" = 1 ] && grep -q DISPLAY "$work/stderr" || fail "no display: $status $(cat "$work/stderr")"
    status=0
    DISPLAY=:98765 "$tool" -x "$work/bad.png" 2>"$work/stderr" || status=$?
    [ "$status" = 1 ] && grep -q ':98765' "$work/stderr" || fail "no server: $status $(cat "$work/stderr")"
    [ ! -e "$work/bad.png" ] || fail "a file was written"
    echo "ok bad input: one French line each, no file, the link's target untouched"
}

# Two monitors of different sizes, the primary one to the right and taller, the left one lower:
# a gap above the left monitor belongs to no screen.
two_monitors() {
    xrandr --setmonitor LEFT 1000/265x700/185+0+300 screen >/dev/null
    xrandr --setmonitor '*RIGHT' 600/159x1000/265+1000+0 none >/dev/null
    "$tool" -x "$work/both.png"
    [ "$(size_of "$work/both.png")" = 1600x1000 ] || fail "both screens: $(size_of "$work/both.png")"
    convert "$work/root.png" -fill black -draw 'rectangle 0,0 999,299' "$work/both-expected.png"
    same_pixels "$work/both-expected.png" "$work/both.png" "both screens, gap black"
    "$tool" -x -m "$work/primary.png"
    crop_root 600x1000+1000+0 "$work/primary-expected.png"
    same_pixels "$work/primary-expected.png" "$work/primary.png" "primary screen"
    start -i -x "$work/across.png"
    wait_overlays 2
    [ "$(overlays)" = 2 ] || fail "$(overlays) overlays for two screens"
    # From the primary screen, whose overlay does not hold the grab, back onto the other one.
    xdotool mousemove 1100 600 mousedown 1 mousemove 1000 500 mousemove 900 400 mouseup 1
    finish
    crop_root 200x200+900+400 "$work/across-expected.png"
    same_pixels "$work/across-expected.png" "$work/across.png" "area across two screens"
    echo "ok two monitors (RandR): stitched with the gap black, -m the primary, a drag across both"
}

# The same two monitors at Qt scales 1 and 2 (QT_SCREEN_SCALE_FACTORS by monitor name): the X
# server's own pixels everywhere, each overlay one to one on its monitor's pixels, and each
# capture recorded at the largest scale of the monitors it touches.
mixed_scales() {
    export QT_SCREEN_SCALE_FACTORS='LEFT=1;RIGHT=2'
    "$tool" -x "$work/mixed.png"
    same_pixels "$work/both-expected.png" "$work/mixed.png" "both screens at scales 1 and 2"
    [ "$(dpi_of "$work/mixed.png")" = 144 ] || fail "scales 1 and 2: $(dpi_of "$work/mixed.png") dpi"
    local case rect
    while IFS='|' read -r case rect dpi from to; do
        start -i -x "$work/mixed-area.png"
        wait_overlays 2
        # shellcheck disable=SC2086
        xdotool mousemove ${from/,/ } mousedown 1 mousemove 1200 500 mousemove ${to/,/ }
        [ "$case" != "scale 2" ] || check_overlay "$rect" "overlay at scale 2 beside scale 1"
        xdotool mouseup 1
        finish
        [ "$status" = 0 ] || fail "$case: exit status $status: $(cat "$work/stderr")"
        crop_root "$rect" "$work/mixed-expected.png"
        same_pixels "$work/mixed-expected.png" "$work/mixed-area.png" "area at $case"
        [ "$(dpi_of "$work/mixed-area.png")" = "$dpi" ] ||
            fail "area at $case: $(dpi_of "$work/mixed-area.png") dpi"
    done <<EOF2
scale 2|201x301+1101+151|144|1101,151|1302,452
scale 1|201x101+501+401|72|501,401|702,502
across|301x101+901+401|144|901,401|1202,502
EOF2
    unset QT_SCREEN_SCALE_FACTORS
    echo "ok Qt scales 1 and 2 on two monitors: the server's pixels, 144 dpi whole; areas at 144 dpi on the scale-2 monitor and across, 72 on the other, the overlay one to one"
}

full_screen
delayed
cue
area
first_frame 8 "first frame"
cancelled
window_mode
high_density
bad_input
two_monitors
mixed_scales
