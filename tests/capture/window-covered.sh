#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Window mode on a real X server (Xvfb, openbox) when another window lies over the one picked:
# the capture holds the picked window's own pixels, none of the other's, and the stack is left
# as it was. With "composited", xcompmgr runs, and the pixels come from the Composite extension;
# with "bare", no window manager runs and the tool restacks the window itself.
# Usage: window-covered.sh <pixelmarque-screencapture> <CaptureTestHelper> [composited|bare]
set -euo pipefail
tool=$1
helper=$2
setup=${3:-}
source "$(dirname "$0")/../rigs/xsession.sh"
fail() { xsession_fail "$@"; }

if [ "$setup" = bare ]; then
    xsession_start --screen 1200x800 --no-window-manager
else
    xsession_start --screen 1200x800
fi
work=$XSESSION_DIR/capture
mkdir -m 0700 "$work"

if [ "$setup" = composited ]; then
    session_spawn "$XSESSION_DIR/xcompmgr.log" xcompmgr
    # xcompmgr owns _NET_WM_CM_S0 through a window of its own, named after it.
    session_wait_until 20 xdotool search --name '^xcompmgr$' ||
        fail "xcompmgr did not start: $(cat "$XSESSION_DIR/xcompmgr.log")"
fi

same_pixels() { # expected actual what
    local differ
    differ=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$3: $differ pixels differ from $(basename "$1")"
}
same_as() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
grab_root() { import -window root "$1"; }
crop() { convert "$1" -crop "$2" +repage "$3"; }

# Shows a window and prints its id once openbox has framed it.
show() { # title command...
    local title=$1
    shift
    "$@" >>"$work/windows.log" 2>&1 &
    session_track $!
    session_wait_until 30 xdotool search --onlyvisible --name "^$title\$" ||
        fail "$title did not show"
    local id
    id=$(xdotool search --onlyvisible --name "^$title\$" | head -1)
    [ "$setup" = bare ] || session_wait_until 20 xprop -id "$id" _NET_FRAME_EXTENTS ||
        fail "openbox gave $title no frame"
    echo "$id"
}

# The framed rectangle as WxH+X+Y, cut to the screen, from the frame extents.
framed_rect() {
    local id=$1 info left right top bottom x y w h
    info=$(xwininfo -id "$id")
    # Without a window manager there is no frame.
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g' |
        grep -E '^[0-9 ]+$' || echo 0 0 0 0)
    x=$(($(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") - left))
    y=$(($(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info") - top))
    w=$(($(sed -n 's/.*Width: *//p' <<<"$info") + left + right))
    h=$(($(sed -n 's/.*Height: *//p' <<<"$info") + top + bottom))
    # Cut to the 1200x800 screen, as the tool cuts it.
    local x2=$((x + w > 1200 ? 1200 : x + w)) y2=$((y + h > 800 ? 800 : y + h))
    x=$((x < 0 ? 0 : x))
    y=$((y < 0 ? 0 : y))
    echo "$((x2 - x))x$((y2 - y))+$x+$y"
}

# Moves a window and waits until the screen shows it there and holds still.
move() { # id x y
    xdotool windowmove --sync "$1" "$2" "$3"
    session_wait_until 20 screen_settled || fail "the screen did not settle after a move"
}
# The picked window repaints what a move exposed 300 ms late, so two looks closer together than
# that can agree on a screen still waiting for it.
screen_settled() {
    grab_root "$work/settle-a.png"
    sleep 0.5
    grab_root "$work/settle-b.png"
    same_as "$work/settle-a.png" "$work/settle-b.png"
}

overlays() { xdotool search --onlyvisible --name '^pixelmarque-screencapture$' 2>/dev/null | wc -l; }
overlays_shown() { [ "$(overlays)" -ge 1 ]; }

# Picks the window under (x, y) in window mode and waits for the file.
capture_window_at() { # x y file
    rm -f "$3"
    timeout 30 "$tool" -i -W -x "$3" 2>"$work/stderr" &
    local pid=$!
    session_wait_until 15 overlays_shown || fail "no overlay: $(cat "$work/stderr")"
    sleep 0.3
    xdotool mousemove "$1" "$2" sleep 0.1 click 1
    local status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "window capture exited with $status: $(cat "$work/stderr")"
    [ -s "$3" ] || fail "no file written"
}

# The picked window, painted so that every pixel tells where it lies and slow to repaint, and
# a plain cover.
target=$(show picked-window "$helper" pattern 400 300 picked-window 300)
cover=$(show capture-test-window "$helper" window 300 200 '#ff00ff')
move "$target" 200 200
move "$cover" 800 500
# The cover took the focus when it was mapped: the picked window's frame is drawn unfocused
# from here on, both in the reference and in the captures.
rect=$(framed_rect "$target")
grab_root "$work/uncovered.png"
crop "$work/uncovered.png" "$rect" "$work/expected.png"

uncovered() {
    capture_window_at 300 300 "$work/alone.png"
    same_pixels "$work/expected.png" "$work/alone.png" "the window with nothing over it"
    echo "ok nothing over the window: the frozen screen's $rect, as before"
}

covered() {
    # Over the window's lower right corner, frame and inside alike.
    move "$cover" 450 350
    grab_root "$work/covered-screen.png"
    crop "$work/covered-screen.png" "$rect" "$work/covered-before.png"
    ! same_as "$work/expected.png" "$work/covered-before.png" || fail "the cover lies over nothing"
    # Every change of the window manager's stack while the tool runs, the one before first.
    local spy=""
    if [ "$setup" != bare ]; then
        xprop -root -spy _NET_CLIENT_LIST_STACKING >"$work/stacks.txt" 2>/dev/null &
        spy=$!
        session_track "$spy"
        session_wait_until 10 test -s "$work/stacks.txt" || fail "xprop -spy printed nothing"
    fi
    capture_window_at 300 300 "$work/covered.png"
    same_pixels "$work/expected.png" "$work/covered.png" "the window under the cover"
    # The cover is back on top once the tool is done.
    session_wait_until 20 root_is "$work/covered-screen.png" ||
        fail "the stack was not put back: $(compare -metric AE "$work/covered-screen.png" \
            "$work/now.png" null: 2>&1) pixels differ"
    if [ -n "$spy" ]; then
        session_stop_pid "$spy"
        local stacks
        stacks=$(wc -l <"$work/stacks.txt")
        if [ "$setup" = composited ]; then
            # The window's own pixmap holds what is under the cover: nothing needs to move.
            [ "$stacks" = 1 ] || fail "the stack changed under a compositor: $(cat "$work/stacks.txt")"
        else
            if [ "$stacks" -lt 3 ] ||
                [ "$(head -1 "$work/stacks.txt")" != "$(tail -1 "$work/stacks.txt")" ]; then
                fail "not raised, then put back: $(cat "$work/stacks.txt")"
            fi
        fi
    fi
    echo "ok a window under another: its own $rect, none of the cover's; the stack as it was"
}
root_is() {
    grab_root "$work/now.png"
    same_as "$1" "$work/now.png"
}

off_screen() {
    # Hanging off the right edge, the cover over its upper left corner: today's clipping, own
    # pixels.
    move "$target" 1000 200
    move "$cover" 900 150
    local shown
    shown=$(framed_rect "$target")
    move "$cover" 200 500
    grab_root "$work/edge-uncovered.png"
    crop "$work/edge-uncovered.png" "$shown" "$work/edge-expected.png"
    move "$cover" 900 150
    capture_window_at 1100 450 "$work/edge.png"
    same_pixels "$work/edge-expected.png" "$work/edge.png" "the window off the edge, covered"
    echo "ok a covered window off the screen's edge: cut to $shown, its own pixels"
}

uncovered
covered
off_screen
