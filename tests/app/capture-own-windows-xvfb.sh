#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The app's own windows stay out of its captures, and the delayed capture counts down where the
# user sees it, through the real app and the real capture tool on a private X session (Xvfb,
# openbox, a session bus and, in the tray mode, trayer), driven by xdotool and read back with
# xclip and ImageMagick over a wallpaper of random noise:
#
#   no-tray: the stand-in window, frame and all, is in none of the full-screen, area and delayed
#            captures, which equal the bare desktop; the delayed capture shows its countdown in
#            that window first; after each capture the window is back where it was.
#   tray:    during a delayed capture the tray icon shows the seconds left, one picture after
#            another, none the usual icon; the capture's tray shows the usual icon, and so does
#            the tray afterwards.
#   sni:     the same icon as a StatusNotifierItem, for a stand-in host, with the app's symbolic
#            icon installed: the countdown's pictures reach the host without a theme name that
#            would stand in for them, and the usual icon, with its name, comes back.
#
# Usage: capture-own-windows-xvfb.sh <path to pixelmarque> tray|no-tray|sni
# On failure a screenshot of the screen is left in the current folder.
set -euo pipefail
app=$(realpath "$1")
mode=$2
# shellcheck source=tests/rigs/app-rig.sh
source "$(dirname "$0")/../rigs/app-rig.sh"
[ -x "$tool" ] || fail "no capture tool beside the app: $tool"

capture() {
    "$app" capture "$1" 2>>"$XSESSION_DIR/launch.err" || fail "'capture $1' exited with $?"
}

differing_pixels() {
    compare -metric AE "$@" null: 2>&1 || true
}

# A wallpaper of random noise, as capture-xvfb.sh paints it, and the bare desktop as reference.
make_desktop() {
    convert -size 1600x1000 xc: +noise Random -channel G -separate -threshold 50% \
        "$XSESSION_DIR/wallpaper.xbm"
    xsetroot -bitmap "$XSESSION_DIR/wallpaper.xbm" -fg '#204080' -bg '#e0c040'
    import -window root "$XSESSION_DIR/desktop.png"
}

# "x y width height" of a window with the frame its window manager drew around it.
framed() {
    local x y w h left right top bottom
    read -r x y w h < <(geometry "$1") || return 1
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS |
        awk -F' = ' 'NF == 2 { gsub(",", ""); print $2 }') || return 1
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# Checks that a capture of the whole screen is the bare desktop, and above all where `rect`
# ("x y width height", the stand-in window with its frame) was.
check_bare_desktop() {
    local image=$1 rect=$2 what=$3 x y w h size diff
    size=$(identify -format '%wx%h' "$image")
    [ "$size" = 1600x1000 ] || fail "$what: the capture is $size, not 1600x1000"
    read -r x y w h <<<"$rect"
    convert "$image" -crop "${w}x${h}+${x}+${y}" +repage "$XSESSION_DIR/got-window.png"
    convert "$XSESSION_DIR/desktop.png" -crop "${w}x${h}+${x}+${y}" +repage \
        "$XSESSION_DIR/want-window.png"
    diff=$(differing_pixels "$XSESSION_DIR/got-window.png" "$XSESSION_DIR/want-window.png")
    [ "$diff" = 0 ] || fail "$what: $diff pixels of the stand-in window ($rect) are in the capture"
    diff=$(differing_pixels "$image" "$XSESSION_DIR/desktop.png")
    [ "$diff" = 0 ] || fail "$what: $diff pixels differ from the bare desktop"
}

# Waits for the stand-in window to show again, then checks it is where it was.
check_back() {
    local window=$1 rect=$2 what=$3 now
    session_wait_until 20 window_shown "$window" || fail "$what: the stand-in window did not come back"
    now=$(settled framed "$window") || fail "$what: the stand-in window does not settle"
    [ "$now" = "$rect" ] || fail "$what: the stand-in window came back at $now, not at $rect"
}

# True while a window with its frame is taller than `height`.
taller() {
    local rect
    rect=$(framed "$1") && [ "${rect##* }" -gt "$2" ]
}

# The editor a capture opened: focused, its image copied to `file`, then closed.
captured() {
    local before=$1 file=$2 what=$3 editor
    editor=$(new_window 40 "$before") || fail "$what: no editor"
    copy_editor_image "$editor" "$file" "$what"
}

run_no_tray() {
    xsession_start
    make_desktop
    app_start
    local window rect before
    window=$(new_window 30 "") || fail "no stand-in window without a tray"
    rect=$(settled framed "$window") || fail "the stand-in window does not settle"

    before=$(app_windows)
    capture screen
    captured "$before" "$XSESSION_DIR/screen.png" "full screen"
    check_bare_desktop "$XSESSION_DIR/screen.png" "$rect" "full screen"
    check_back "$window" "$rect" "full screen"

    # An area dragged over the whole window and its frame, on the frozen screen.
    local x y w h
    read -r x y w h <<<"$rect"
    before=$(app_windows)
    capture area
    session_wait_until 30 overlay_shown || fail "area: no selection overlay"
    xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + w / 2)) $((y + h / 2)) \
        mousemove $((x + w)) $((y + h)) mouseup 1
    captured "$before" "$XSESSION_DIR/area.png" "area"
    convert "$XSESSION_DIR/desktop.png" -crop "${w}x${h}+${x}+${y}" +repage "$XSESSION_DIR/want.png"
    local diff
    diff=$(differing_pixels "$XSESSION_DIR/area.png" "$XSESSION_DIR/want.png")
    [ "$diff" = 0 ] || fail "area: $diff pixels of the dragged stand-in window are in the capture"
    check_back "$window" "$rect" "area"

    # The countdown shows in a line of its own at the top of the window, which grows for it, and
    # then leaves before the grab.
    before=$(app_windows)
    capture delayed
    local counting_rect
    session_wait_until 10 taller "$window" "${rect##* }" ||
        fail "delayed: the stand-in window shows no countdown line"
    counting_rect=$(settled framed "$window") || fail "delayed: the stand-in window does not settle"
    [ "${counting_rect% * *}" = "${rect% * *}" ] ||
        fail "delayed: the stand-in window moved to $counting_rect to count down"
    captured "$before" "$XSESSION_DIR/delayed.png" "delayed"
    check_bare_desktop "$XSESSION_DIR/delayed.png" "$counting_rect" "delayed"
    # Back where it was, and as tall as before: without the countdown line.
    check_back "$window" "$rect" "delayed"
    echo "no tray: the stand-in window ($rect) is in none of the full-screen, area and delayed" \
        "captures; it showed the countdown, and came back where it was each time"
}

# The tray icon's pixels, as the screen shows them, written to $1.
icon_pixels() {
    import -window root -crop "${icon_rect[2]}x${icon_rect[3]}+${icon_rect[0]}+${icon_rect[1]}" \
        +repage "$1"
}

icon_differs() {
    icon_pixels "$XSESSION_DIR/icon-now.png"
    local a b
    a=$(differing_pixels "$XSESSION_DIR/icon-now.png" "$1")
    b=$(differing_pixels "$XSESSION_DIR/icon-now.png" "$2")
    [ "$a" -ge "$changed" ] && [ "$b" -ge "$changed" ]
}

run_tray() {
    xsession_start --tray
    make_desktop
    app_start
    local icon
    icon=$(settled tray_icon) || fail "no icon of the app in the tray"
    read -r -a icon_rect < <(geometry "$icon")
    sleep 0.3
    icon_pixels "$XSESSION_DIR/icon-normal.png"
    # A digit drawn instead of the icon changes a sixth of its pixels at the very least.
    changed=$((icon_rect[2] * icon_rect[3] / 6))

    local before
    before=$(app_windows)
    capture delayed
    # Two pictures of the countdown one after the other, neither the usual icon.
    session_wait_until 10 icon_differs "$XSESSION_DIR/icon-normal.png" "$XSESSION_DIR/icon-normal.png" ||
        fail "delayed: the tray icon shows no countdown"
    cp "$XSESSION_DIR/icon-now.png" "$XSESSION_DIR/icon-first.png"
    session_wait_until 10 icon_differs "$XSESSION_DIR/icon-normal.png" "$XSESSION_DIR/icon-first.png" ||
        fail "delayed: the tray icon's countdown does not change"
    cp "$XSESSION_DIR/icon-now.png" "$XSESSION_DIR/icon-second.png"

    captured "$before" "$XSESSION_DIR/delayed.png" "delayed"
    local x y w h diff
    x=${icon_rect[0]} y=${icon_rect[1]} w=${icon_rect[2]} h=${icon_rect[3]}
    convert "$XSESSION_DIR/delayed.png" -crop "${w}x${h}+${x}+${y}" +repage "$XSESSION_DIR/icon-captured.png"
    diff=$(differing_pixels "$XSESSION_DIR/icon-captured.png" "$XSESSION_DIR/icon-normal.png")
    [ "$diff" = 0 ] || fail "delayed: the capture's tray icon differs from the usual one by $diff pixels"
    icon_pixels "$XSESSION_DIR/icon-after.png"
    diff=$(differing_pixels "$XSESSION_DIR/icon-after.png" "$XSESSION_DIR/icon-normal.png")
    [ "$diff" = 0 ] || fail "delayed: the tray icon differs from the usual one by $diff pixels afterwards"
    echo "tray: the icon (${w}x${h}) counted down in two pictures, each at least $changed pixels" \
        "from the usual icon; the capture and the tray afterwards show the usual icon"
}

# "NAME PICTURES" of the app's StatusNotifierItem: its icon's theme name ("-" for none) and a
# digest of the pictures it offers ("none" for none).
sni_icon() {
    /usr/bin/python3 - "$XSESSION_DIR/items" <<'EOF'
import hashlib, sys
import dbus
service, path = open(sys.argv[1]).read().split()[:2]
properties = dbus.Interface(dbus.SessionBus().get_object(service, path),
                            "org.freedesktop.DBus.Properties")
name = str(properties.Get("org.kde.StatusNotifierItem", "IconName"))
pictures = properties.Get("org.kde.StatusNotifierItem", "IconPixmap")
digest = hashlib.sha1(b"".join(bytes(p[2]) for p in pictures)).hexdigest()[:12] if pictures else "none"
print(name or "-", digest)
EOF
}

sni_differs_from() {
    local now
    now=$(sni_icon) && [ "$now" != "$1" ] && [ "$now" != "$2" ]
}

run_sni() {
    xsession_start
    local icons="$XDG_DATA_HOME/icons/hicolor/symbolic/apps"
    mkdir -p "$icons"
    cp "$(dirname "$0")/../../packaging/icons/hicolor/symbolic/apps/org.pixelmarque.Pixelmarque-symbolic.svg" "$icons/"
    session_spawn "$XSESSION_DIR/watcher.log" /usr/bin/python3 \
        "$(dirname "$0")/../rigs/sni-watcher-stand-in.py" "$XSESSION_DIR/items"
    session_wait_until 30 dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetNameOwner string:org.kde.StatusNotifierWatcher ||
        fail "the stand-in host did not start: $(cat "$XSESSION_DIR/watcher.log")"
    app_start
    session_wait_until 30 test -s "$XSESSION_DIR/items" ||
        fail "no StatusNotifierItem registered: $(cat "$XSESSION_DIR/app.err")"
    local usual
    usual=$(settled sni_icon) || fail "the item's icon cannot be read"
    [ "${usual% *}" = org.pixelmarque.Pixelmarque-symbolic ] ||
        fail "the usual icon is named '${usual% *}', not after the installed symbolic icon"
    [ "${usual#* }" != none ] || fail "the usual icon offers no pictures"

    capture delayed
    session_wait_until 10 sni_differs_from "$usual" "$usual" ||
        fail "delayed: the item shows no countdown"
    local first second shown
    first=$(sni_icon)
    session_wait_until 10 sni_differs_from "$usual" "$first" ||
        fail "delayed: the item's countdown does not change ($first)"
    second=$(sni_icon)
    for shown in "$first" "$second"; do
        [ "${shown% *}" = - ] ||
            fail "delayed: a countdown picture is named '${shown% *}', which a host would load instead"
        [ "${shown#* }" != none ] || fail "delayed: a countdown offers no pictures"
    done
    captured "" "$XSESSION_DIR/delayed.png" "delayed"
    local after
    after=$(sni_icon)
    [ "$after" = "$usual" ] || fail "delayed: the item shows $after afterwards, not the usual $usual"
    echo "sni: the item counted down in pictures with no name ($first, $second) and came back" \
        "to the usual icon ($usual)"
}

case $mode in
tray) run_tray ;;
no-tray) run_no_tray ;;
sni) run_sni ;;
*) fail "unknown mode '$mode' (tray, no-tray or sni)" ;;
esac
