#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The real app's captures on a real KDE Plasma session (KWin on Wayland, kded5's tray, the KDE
# portal), driven as a user drives them: `pixelmarque capture …` handed to the running app, the
# area dragged on the overlay with KWin's fake pointer, the window picked in KWin's own
# selection, keys pressed through KWin. Each capture ends in an editor, whose Ctrl+C puts PNG and
# TIFF on the Wayland clipboard; read back with wl-paste once the editor has closed, the copy is
# checked against the desktop's own picture of the screen (the Screenshot portal's), to the
# pixel. Checked through both ways the capture tool has: KWin's ScreenShot2, which KWin allows to
# the build's tool through a desktop entry as the installed one has, and the Screenshot portal,
# for a copy of the tool KWin does not know. No capture file is left, neither ours nor the
# portal's. KWin keeps its default focus stealing prevention, as users have it: each new editor
# must take the focus, and the keys, by itself.
#
# Usage: capture-kde.sh <pixelmarque> <kwin-tool> <CaptureTestHelper>
#   (pixelmarque-screencapture lies beside pixelmarque)
set -euo pipefail
app=$(realpath "$1")
kwin_tool=$(realpath "$2")
helper=$(realpath "$3")
tool=$(dirname "$app")/pixelmarque-screencapture
# shellcheck source=tests/rigs/kdesession.sh
source "$(dirname "$0")/../rigs/kdesession.sh"
export KDESESSION_VERBOSE=1
fail() { kdesession_fail "$@"; }
unset PIXELMARQUE_PLATFORM
[ -x "$tool" ] || fail "no capture tool beside the app: $tool"

windows() { "$kwin_tool" windows; }
active_pid() { windows | awk '$2 == "active" { print $1 }'; }
editors() { windows | awk -v pid="$app_pid" '$1 == pid && / org\.pixelmarque\.Pixelmarque Pixelmarque$/' | wc -l; }
editors_more_than() { [ "$(editors)" -gt "$1" ]; }
editors_are() { [ "$(editors)" -eq "$1" ]; }
tool_started() { [ -n "$(tool_pid)" ]; }
press() { "$kwin_tool" keys "$@" || fail "kwin-tool could not press $*"; }
tool_pid() { session_children "$app_pid" "$running_tool" | head -n1; }
tool_ended() { [ -z "$(tool_pid)" ]; }
focus_on() { [ "$(active_pid)" = "$1" ]; }

# The portal's own picture of the screen, with the pointer in the top-left corner; the portal's
# file is the test's to remove.
reference() {
    "$kwin_tool" move 5 5
    /usr/bin/python3 - "$1" <<'EOF'
import os, sys, urllib.parse
import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
token = "pixelmarquetest"
sender = bus.get_unique_name()[1:].replace(".", "_")
path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender, token)
loop = GLib.MainLoop()
answer = {}
def response(code, results):
    answer["code"], answer["results"] = code, results
    loop.quit()
bus.add_signal_receiver(response, "Response", "org.freedesktop.portal.Request", path=path)
portal = bus.get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop")
portal.Screenshot("", {"handle_token": token, "interactive": False},
                  dbus_interface="org.freedesktop.portal.Screenshot")
GLib.timeout_add_seconds(30, loop.quit)
loop.run()
if answer.get("code") != 0:
    sys.exit("the portal gave no picture: %r" % answer)
taken = urllib.parse.unquote(urllib.parse.urlparse(str(answer["results"]["uri"])).path)
os.rename(taken, sys.argv[1])
EOF
}

# The pointer sits in the top-left corner of the portal's picture, never in KWin's: both lose
# that corner before they are compared.
masked() { convert "$1" -fill black -draw 'rectangle 0,0,47,47' "$2"; }
same_pixels() {
    local what=$1 expected=$2 got=$3 differ
    [ "$(identify -format '%wx%h' "$got")" = "$(identify -format '%wx%h' "$expected")" ] ||
        fail "$what: the copy is $(identify -format '%wx%h' "$got"), not $(identify -format '%wx%h' "$expected")"
    differ=$(compare -metric AE "$expected" "$got" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "$what: $differ pixels differ from the desktop's picture"
}

# How many calls of `method` the bus has routed to KWin's screenshot service or the portal's.
calls() { grep -c "member=$1" "$work/monitor.log" || true; }
calls_more_than() { [ "$(calls "$1")" -gt "$2" ]; }

no_capture_file_left() {
    local left
    left=$(find "$HOME" "$XDG_RUNTIME_DIR" -name 'pixelmarque-*.bmp' -o -name 'pixelmarque-*.png' -o -name 'Screenshot_*.png' 2>/dev/null)
    [ -z "$left" ] || fail "$1: capture files left: $left"
}

# Waits for a new editor to take the focus, copies with Ctrl+C, waits for the editor to close
# itself and reads the clipboard into $work/copy.png (and .tiff); checks both types are offered.
copy_from_new_editor() {
    local what=$1 before=$2
    session_wait_until 60 editors_more_than "$before" ||
        fail "$what: no editor showed: $(windows)"
    session_wait_until 20 focus_on "$app_pid" ||
        fail "$what: the editor does not have the focus: $(windows)"
    press ctrl+c
    session_wait_until 20 editors_are "$before" ||
        fail "$what: the editor did not close after the copy: $(windows)"
    local types
    types=$(wl-paste --list-types) || fail "$what: wl-paste reads no clipboard"
    grep -qx image/png <<<"$types" || fail "$what: no image/png on the clipboard: $types"
    grep -qx image/tiff <<<"$types" || fail "$what: no image/tiff on the clipboard: $types"
    wl-paste --type image/png >"$work/copy.png"
    wl-paste --type image/tiff >"$work/copy.tiff"
    [ "$(compare -metric AE "$work/copy.png" "$work/copy.tiff" null: 2>&1)" = 0 ] ||
        fail "$what: the TIFF on the clipboard is not the PNG's picture"
}

start_app() {
    : >"$KDESESSION_DIR/ready"
    session_spawn "$KDESESSION_DIR/app.log" "$1"
    app_pid=$!
    running_app=$1
    running_tool=$(dirname "$1")/pixelmarque-screencapture
    session_wait_until 60 grep -qx READY=1 "$KDESESSION_DIR/ready" ||
        fail "the app did not get ready: $(cat "$KDESESSION_DIR/app.log")"
}

# capture screen (or delayed): the whole virtual monitor, as the desktop sees it.
full_screen() {
    local kind=$1 what=$2 started=$SECONDS
    "$kwin_tool" move 5 5
    "$running_app" capture "$kind" || fail "$what: pixelmarque capture $kind failed"
    copy_from_new_editor "$what" 0
    masked "$work/copy.png" "$work/copy-masked.png"
    same_pixels "$what" "$work/reference-masked.png" "$work/copy-masked.png"
    if [ "$kind" = delayed ]; then
        [ $((SECONDS - started)) -ge 5 ] || fail "$what: the capture came before its 5 s delay"
    fi
    no_capture_file_left "$what"
}

# capture area: the overlay takes the focus and the keys; Escape ends it with nothing, then a
# drag over the edge of the helper's window gives exactly that area.
area() {
    local what=$1 pid
    "$running_app" capture area || fail "$what: pixelmarque capture area failed"
    session_wait_until 30 tool_started || fail "$what: no capture tool started"
    pid=$(tool_pid)
    session_wait_until 20 focus_on "$pid" || fail "$what: the overlay does not have the focus: $(windows)"
    press escape
    session_wait_until 20 tool_ended || fail "$what: the overlay did not end on Escape"
    [ "$(editors)" = 0 ] || fail "$what: Escape opened an editor"
    "$running_app" capture area || fail "$what: pixelmarque capture area failed"
    session_wait_until 30 tool_started || fail "$what: no capture tool started"
    pid=$(tool_pid)
    session_wait_until 20 focus_on "$pid" || fail "$what: the overlay does not have the focus: $(windows)"
    local x=$((wx - 30)) y=$((wy + 50))
    "$kwin_tool" drag "$x" "$y" $((x + 200)) $((y + 100))
    copy_from_new_editor "$what" 0
    convert "$work/reference.png" -crop "200x100+$x+$y" +repage "$work/expected.png"
    same_pixels "$what" "$work/expected.png" "$work/copy.png"
    no_capture_file_left "$what"
}

# capture window: KWin's own selection, the window under the pointer picked with Return: the
# helper's window with its frame, without KWin's shadow.
window() {
    local what=$1
    "$kwin_tool" move $((wx + ww / 2)) $((wy + wh / 2))
    local asked
    asked=$(calls CaptureInteractive)
    "$running_app" capture window || fail "$what: pixelmarque capture window failed"
    session_wait_until 30 calls_more_than CaptureInteractive "$asked" ||
        fail "$what: the tool did not ask KWin for its window selection"
    # KWin starts its selection as it handles the call, a moment after the bus routes it.
    local deadline=$((SECONDS + 20))
    press return
    until [ "$(editors)" -gt 0 ]; do
        [ "$SECONDS" -le "$deadline" ] || fail "$what: no editor after the window was picked"
        session_wait_until 1 editors_more_than 0 || { tool_ended || press return; }
    done
    copy_from_new_editor "$what" 0
    [ "$(identify -format '%wx%h' "$work/copy.png")" = "${ww}x${wh}" ] ||
        fail "$what: the copy is $(identify -format '%wx%h' "$work/copy.png"), not the window's ${ww}x${wh}"
    [ "$(convert "$work/copy.png" -format '%[hex:p{200,200}]' info:)" = 3A7F2C ] ||
        fail "$what: the copy does not show the helper's window"
    "$kwin_tool" move 5 5
    no_capture_file_left "$what"
}

# The app's StatusNotifierItem, as a tray host sees it: `tray check` prints what the host reads
# and does (ItemIsMenu, the answer to Activate and to ContextMenu, the menu's rows), `tray click
# LABEL` clicks a row of the menu as the host does when the user picks it.
tray() {
    /usr/bin/python3 - "$@" <<'EOF'
import sys
import dbus
bus = dbus.SessionBus()
watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
items = watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                    dbus_interface="org.freedesktop.DBus.Properties")
if len(items) != 1:
    sys.exit("the watcher holds %d items" % len(items))
service, _, path = str(items[0]).partition("/")
item = bus.get_object(service, "/" + path)
properties = dbus.Interface(item, "org.freedesktop.DBus.Properties")
every = properties.GetAll("org.kde.StatusNotifierItem")
menu = bus.get_object(service, every["Menu"])
def rows():
    menu.AboutToShow(0, dbus_interface="com.canonical.dbusmenu")
    _, layout = menu.GetLayout(0, -1, [], dbus_interface="com.canonical.dbusmenu")
    return [(int(child[0]), str(child[1].get("type", "")), str(child[1].get("label", "")))
            for child in layout[2]]
if sys.argv[1] == "check":
    print("ItemIsMenu", bool(every["ItemIsMenu"]),
          bool(properties.Get("org.kde.StatusNotifierItem", "ItemIsMenu")))
    try:
        item.Activate(10, 10, dbus_interface="org.kde.StatusNotifierItem")
        print("Activate accepted")
    except dbus.DBusException as error:
        print("Activate refused", error.get_dbus_name())
    item.ContextMenu(10, 10, dbus_interface="org.kde.StatusNotifierItem")
    print("ContextMenu accepted")
    for _, kind, label in rows():
        print("row", kind or "standard", label)
else:
    chosen = [row for row in rows() if row[2] == sys.argv[2]]
    if len(chosen) != 1:
        sys.exit("no row %r in the menu" % sys.argv[2])
    menu.Event(chosen[0][0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
               dbus_interface="com.canonical.dbusmenu")
EOF
}
expected_tray="ItemIsMenu True True
Activate refused org.freedesktop.DBus.Error.NotSupported
ContextMenu accepted
row standard Capturer une zone
row standard Capturer une fenêtre
row standard Capturer l'écran entier
row standard Capturer l'écran dans 5 secondes
row separator 
row standard Ouvrir une image à éditer…
row separator 
row standard Lancer …
row standard Relancer Pixelmarque
row standard Quitter Pixelmarque"
app_windows() { windows | awk -v pid="$app_pid" '$1 == pid' | wc -l; }

# Clicked as a host clicks: the menu is the host's to draw, never a window of ours.
tray_as_a_host_drives_it() {
    local seen
    seen=$(tray check) || fail "the tray item cannot be read: $seen"
    # The login row's words are the login item's to choose.
    seen=$(sed 's/^row standard Lancer .*/row standard Lancer …/' <<<"$seen")
    [ "$seen" = "$expected_tray" ] || fail "the tray item, as a host sees it:
$seen
expected:
$expected_tray"
    # A window would show within a moment of the call; none must.
    ! session_wait_until 2 test "$(app_windows)" -gt 0 ||
        fail "a plain click on the tray icon showed a window of ours: $(windows)"
    "$kwin_tool" move 5 5
    tray click "Capturer l'écran entier" || fail "the tray menu's row cannot be clicked"
    copy_from_new_editor "tray: Capturer l'écran entier" 0
    masked "$work/copy.png" "$work/copy-masked.png"
    same_pixels "tray: Capturer l'écran entier" "$work/reference-masked.png" "$work/copy-masked.png"
    no_capture_file_left "tray: Capturer l'écran entier"
}

t0=$SECONDS
kdesession_start --trust "$kwin_tool" --screenshots "$tool"
work=$KDESESSION_DIR/work
mkdir "$work"
# A copy of the app and its tool that KWin does not know: it captures through the portal.
mkdir "$KDESESSION_DIR/untrusted"
cp "$app" "$tool" "$KDESESSION_DIR/untrusted/"
session_listen_ready "$KDESESSION_DIR/ready" || fail "could not listen for the app's readiness"
session_spawn "$work/monitor.log" dbus-monitor --session \
    "type='method_call',interface='org.kde.KWin.ScreenShot2'" \
    "type='method_call',interface='org.freedesktop.portal.Screenshot'"
session_spawn "$KDESESSION_DIR/helper.log" "$helper" window 400 300 '#3a7f2c'
helper_pid=$!
session_wait_until 20 focus_on "$helper_pid" || fail "the helper's window did not show: $(windows)"
read -r wx wy ww wh < <(windows | awk -v pid="$helper_pid" '$1 == pid { split($3, g, /[x+]/); print g[3], g[4], g[1], g[2] }')
reference "$work/reference.png" || fail "the portal gave no reference picture"
masked "$work/reference.png" "$work/reference-masked.png"
[ -z "$(ls -A "$HOME/Pictures")" ] || fail "the test's portal picture was left"

start_app "$app"
session_wait_until 30 tray check >/dev/null 2>&1 || fail "no tray item: $(tray check 2>&1)"
tray_as_a_host_drives_it
full_screen screen "KWin: capture screen"
[ "$(calls CaptureWorkspace)" -gt 0 ] || fail "the trusted tool did not capture through KWin"
area "KWin: capture area"
window "KWin: capture window"
full_screen delayed "KWin: capture delayed"
[ -z "$(ls -A "$HOME/Pictures")" ] || fail "KWin's path left the portal's files: $(ls "$HOME/Pictures")"

[ "$(calls Screenshot)" = 1 ] || fail "the trusted tool asked the portal too (the test's own call is one)"

# No editor is left for Ctrl+Q: the app is stopped by its PID.
session_stop_pid "$app_pid"
start_app "$KDESESSION_DIR/untrusted/pixelmarque"
full_screen screen "not allowed by KWin, through the portal: capture screen"
[ "$(calls Screenshot)" = 2 ] || fail "the tool KWin does not allow did not capture through the portal"
area "not allowed by KWin, through the portal: capture area"
# KWin lets any program start its window selection: that needs no desktop entry.
window "not allowed by KWin: capture window"
echo "tray on KDE: a menu for the host, Activate refused with no window, ten rows, a row clicked" \
    "captured the screen; captures on KDE: screen, area (Escape, then a drag), window (KWin's selection) and delayed" \
    "through KWin's ScreenShot2, screen and area through the portal and window through KWin's selection for a tool KWin does not allow; each copy" \
    "read back with wl-paste as PNG and TIFF, equal to the desktop's picture; no file left" \
    "($((SECONDS - t0)) s)"
