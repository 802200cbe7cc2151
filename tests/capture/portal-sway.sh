#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The capture tool on a real headless Wayland session: sway, pipewire, xdg-desktop-portal and
# its wlr back-end, wtype as a real keyboard, grim and ImageMagick as outside readers of the
# screen and of our files. What that portal cannot be made to say (a cancel, a hostile file) is
# said by a small stand-in portal on a bus of its own.
# (Without a Screenshot portal the tool copies the outputs itself: screencopy-sway.sh.)
# Usage: portal-sway.sh <pixelmarque-screencapture>
set -euo pipefail
tool=$1
# shellcheck source=tests/rigs/waylandsession.sh
source "$(dirname "$0")/../rigs/waylandsession.sh"
fail() { waylandsession_fail "$@"; }

portal_interfaces() {
    gdbus introspect --session --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop | sed -n 's/^ *interface \(org\.freedesktop\.portal\.[A-Za-z]*\) {$/\1/p'
}

waylandsession_start --output 1920x1080
portal_interfaces | grep -qx org.freedesktop.portal.Screenshot ||
    fail "the portal offers no Screenshot with the wlr and GTK back-ends"
work=$WAYLANDSESSION_DIR/capture
mkdir -m 0700 "$work"
# Random pixels on the whole output, so any shift or scaling shows.
convert -size 1920x1080 xc: -seed 7 +noise Random -alpha off -depth 8 "$work/wallpaper.png"
convert -size 1920x1080 xc:'#808080' "$work/grey.png"
swaymsg output HEADLESS-1 bg "$work/wallpaper.png" stretch >/dev/null
screen_is() { grim "$work/screen.png" && [ "$(compare -metric AE "$1" "$work/screen.png" null: 2>&1)" = 0 ]; }
session_wait_until 30 screen_is "$work/wallpaper.png" || fail "the wallpaper is not on the screen"

same_pixels() { # expected actual what
    local differ
    differ=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$3: $differ pixels differ from $(basename "$1")"
}
start() {
    timeout 20 "$tool" "$@" 2>"$work/stderr" &
    tool_pid=$!
}
finish() {
    status=0
    wait "$tool_pid" || status=$?
}
# Exit status 1, one French line, no file.
expect_failure() { # what file
    [ "$status" = 1 ] || fail "$1: exit status $status: $(cat "$work/stderr")"
    [ "$(wc -l <"$work/stderr")" = 1 ] || fail "$1: not one line: $(cat "$work/stderr")"
    grep -q '^pixelmarque-screencapture : ' "$work/stderr" || fail "$1: $(cat "$work/stderr")"
    [ ! -e "$2" ] || fail "$1 left a file"
}
overlay_covers_screen() {
    swaymsg -t get_tree | jq -e '.. | objects | select(.app_id? == "pixelmarque-screencapture")
        | select(.fullscreen_mode == 1 and .rect.width == 1920 and .rect.height == 1080)'
}

full_screen() {
    local args
    for args in -x "-x -m"; do
        rm -f "$work/full.png"
        # shellcheck disable=SC2086
        "$tool" $args "$work/full.png" 2>"$work/stderr" || fail "$args: $(cat "$work/stderr")"
        [ "$(identify -format '%wx%h' "$work/full.png")" = 1920x1080 ] || fail "$args: wrong size"
        same_pixels "$work/wallpaper.png" "$work/full.png" "full screen ($args)"
        pngcheck -v "$work/full.png" | grep -q 'pHYs.*2835x2835 pixels/meter' || fail "no 72 dpi"
    done
    echo "ok -x and -x -m through the portal: 1920x1080, the screen pixel for pixel, 72 dpi"
}

# The overlay covers the output with the frozen screen, dimmed, one to one, whatever the screen
# shows behind it, with the hint's bright letters at the top; Escape typed on a real (virtual)
# keyboard cancels.
overlay_shows_dimmed() {
    grim "$work/screen.png" || return 1
    convert "$work/screen.png" -crop 1920x980+0+100 +repage "$work/screen-below.png"
    [ "$(compare -metric AE -fuzz 1% "$work/dimmed-below.png" "$work/screen-below.png" null: 2>&1)" = 0 ]
}
overlay_cancelled() {
    # As Qt blends black at 110/255 over each pixel, give or take a rounding.
    convert "$work/wallpaper.png" -evaluate multiply 0.568627 -crop 1920x980+0+100 +repage \
        "$work/dimmed-below.png"
    start -i -x "$work/cancelled.png"
    session_wait_until 30 overlay_covers_screen || fail "no full-screen overlay: $(cat "$work/stderr")"
    swaymsg output HEADLESS-1 bg "$work/grey.png" stretch >/dev/null
    sleep 0.3
    session_wait_until 20 overlay_shows_dimmed ||
        fail "the overlay does not show the frozen screen dimmed one to one"
    local letters
    letters=$(convert "$work/screen.png" -crop 1920x100+0+0 +repage -colorspace gray \
        -threshold 86% -format '%[fx:round(mean*w*h)]' info:)
    [ "$letters" -gt 300 ] || fail "no hint at the top of the overlay ($letters bright pixels)"
    wtype -s 300 -k Escape
    finish
    [ "$status" = 0 ] || fail "Escape: exit status $status: $(cat "$work/stderr")"
    [ ! -e "$work/cancelled.png" ] || fail "Escape left a file"
    [ ! -s "$work/stderr" ] || fail "Escape printed: $(cat "$work/stderr")"
    swaymsg output HEADLESS-1 bg "$work/wallpaper.png" stretch >/dev/null
    echo "ok -i: a full-screen overlay showing the frozen screen dimmed one to one, with the hint; Escape: no file, status 0"
}

# Window mode, and a session where Qt cannot show the overlay, leave the choice to the portal's
# own selection (slurp under the wlr back-end). That back-end answers Escape there as a failure
# (response 2), which in the portal's own selection is the user's cancel: no file, no word.
# The wlr back-end runs slurp for its own selection.
slurp_running() {
    [ -n "$(session_descendants "${WAYLANDSESSION_BACKEND_PIDS[wlr]}" "$(command -v slurp)")" ]
}
portal_selection() {
    local how
    for how in window-mode no-overlay; do
        if [ "$how" = window-mode ]; then
            start -i -W -x "$work/picked.png"
        else
            QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-gone start -i -x "$work/picked.png"
        fi
        session_wait_until 30 slurp_running || fail "$how: the portal's selection did not start"
        wtype -s 300 -k Escape
        finish
        if [ "$status" != 0 ] || [ -e "$work/picked.png" ] || [ -s "$work/stderr" ]; then
            fail "$how, Escape in the portal's selection: status $status, $(cat "$work/stderr")"
        fi
    done
    echo "ok -W, and -i without an overlay: the portal's own selection; Escape there: no file, no word, status 0"
}

# A bus with no portal, where a stand-in may take the portal's name.
start_bare_bus() {
    sed "s|<listen>.*</listen>|<listen>unix:path=$work/bus</listen>|" \
        "$WAYLANDSESSION_DIR/bus.conf" >"$work/bus.conf"
    session_spawn "$work/bus.log" dbus-daemon --config-file="$work/bus.conf" --nofork
    session_wait_until 30 test -S "$work/bus" || fail "the bare bus did not start"
}

# No portal on the bus at all: the tool copies the outputs from sway itself.
no_portal() {
    DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus "$tool" -x "$work/none.png" 2>"$work/stderr" ||
        fail "no portal: $(cat "$work/stderr")"
    same_pixels "$work/wallpaper.png" "$work/none.png" "no portal, through screencopy"
    echo "ok no portal on the bus: the outputs copied from the compositor"
}

# Answers each Screenshot call with the response code and URI of $work/answer's two lines.
start_stand_in() {
    cat >"$work/stand-in.py" <<'EOF'
import sys
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

answer_file = sys.argv[1]

class Portal(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Screenshot", in_signature="sa{sv}",
                         out_signature="o", sender_keyword="sender")
    def Screenshot(self, parent, options, sender):
        code, uri = open(answer_file).read().split("\n")[:2]
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (
            sender[1:].replace(".", "_"), options["handle_token"])
        request = Request(self.connection, path)
        results = {"uri": uri} if uri else {}
        GLib.idle_add(lambda: request.Response(dbus.UInt32(int(code)), results) and False)
        return dbus.ObjectPath(path)

class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, code, results):
        pass

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
Portal(bus, "/org/freedesktop/portal/desktop")
GLib.MainLoop().run()
EOF
    DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus session_spawn "$work/stand-in.log" \
        /usr/bin/python3 "$work/stand-in.py" "$work/answer"
    DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus session_wait_until 30 \
        session_has_owner org.freedesktop.portal.Desktop ||
        fail "the stand-in portal did not start: $(cat "$work/stand-in.log")"
}

stand_in_answers() {
    cp "$work/wallpaper.png" "$work/good.png"
    # Planted by another user: the link rule never follows it.
    ln -s "$work/good.png" "$work/link.png"
    chown -h nobody "$work/link.png"
    mkfifo "$work/fifo.png"
    echo 'not a picture' >"$work/text.png"
    cp "$work/wallpaper.png" "$work/theirs.png"
    chown nobody "$work/theirs.png"
    local case code uri
    while IFS='|' read -r case code uri; do
        printf '%s\n%s\n' "$code" "$uri" >"$work/answer"
        rm -f "$work/out.png"
        status=0
        DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus timeout 10 "$tool" -x "$work/out.png" \
            2>"$work/stderr" || status=$?
        if [ "$case" = cancelled ]; then
            [ "$status" = 0 ] && [ ! -e "$work/out.png" ] && [ ! -s "$work/stderr" ] ||
                fail "cancelled: status $status, $(cat "$work/stderr")"
        elif [ "$case" = plain ]; then
            [ "$status" = 0 ] || fail "plain file: $(cat "$work/stderr")"
            same_pixels "$work/wallpaper.png" "$work/out.png" "the stand-in's picture"
            [ ! -e "$work/good.png" ] || fail "the portal's file was left behind"
        elif [ "$case" = "another user's file" ]; then
            [ "$status" = 0 ] || fail "$case: $(cat "$work/stderr")"
            [ -e "$work/theirs.png" ] || fail "another user's file was deleted"
        else
            expect_failure "$case" "$work/out.png"
        fi
    done <<EOF2
cancelled|1|
failed|2|
plain|0|file://$work/good.png
another user's file|0|file://$work/theirs.png
through another user's symbolic link|0|file://$work/link.png
a pipe|0|file://$work/fifo.png
not an image|0|file://$work/text.png
missing|0|file://$work/gone.png
not a local file|0|https://example.org/shot.png
no uri|0|
EOF2
    echo "ok stand-in portal: cancel gives no file and status 0; failure, links, pipes, non-images, missing and remote files: one line, status 1; the portal's file is removed once read, another user's left alone"
}

full_screen
overlay_cancelled
portal_selection
start_bare_bus
no_portal
start_stand_in
stand_in_answers
