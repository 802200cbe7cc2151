#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The global hot keys of the real app on a real KDE Plasma session (KWin on Wayland, its
# kglobalaccel, the KDE portal), with KWin's default focus stealing prevention, as users have it.
# The app binds its three shortcuts through the GlobalShortcuts portal; each is pressed as real
# keys through KWin, once while another program's window has the focus and once while one of
# ours has it. Checked: kglobalaccel holds the three, each combination runs the capture tool with
# its arguments, the whole screen ends in an editor, an area's overlay comes in front and KWin's
# window selection starts, and both end on Escape with nothing left; after Ctrl+Q and a new start the app
# binds again and kglobalaccel holds no second copy; the portal never opens its shortcut settings.
#
# Usage: hotkeys-kde.sh <pixelmarque> <kwin-tool> <CaptureTestHelper>
#   (pixelmarque-screencapture lies beside pixelmarque)
set -euo pipefail
app=$(realpath "$1")
kwin_tool=$(realpath "$2")
other_window=$(realpath "$3")
tool=$(dirname "$app")/pixelmarque-screencapture
# shellcheck source=tests/rigs/kdesession.sh
source "$(dirname "$0")/../rigs/kdesession.sh"
export KDESESSION_VERBOSE=1
fail() { kdesession_fail "$@"; }
unset PIXELMARQUE_PLATFORM
[ -x "$tool" ] || fail "no capture tool beside the app: $tool"

# The windows KWin shows: "PID active|- GEOMETRY APP_ID TITLE", one a line.
windows() { "$kwin_tool" windows; }
active_pid() { windows | awk '$2 == "active" { print $1 }'; }
windows_of() { windows | awk -v pid="$1" '$1 == pid'; }
press() { "$kwin_tool" keys "$@" || fail "kwin-tool could not press $*"; }

# What kglobalaccel holds: its components, and the shortcuts of ours ("name keys" a line, the
# keys as Qt's combined key codes).
components() {
    gdbus call --session --dest org.kde.kglobalaccel --object-path /kglobalaccel \
        --method org.kde.KGlobalAccel.allComponents
}
our_shortcuts() {
    gdbus call --session --dest org.kde.kglobalaccel --object-path /component/pixelmarque \
        --method org.kde.kglobalaccel.Component.allShortcutInfos 2>/dev/null |
        grep -o "('[^']*', [^)]*\[[0-9, ]*\], \[[0-9, ]*\])" |
        sed -E "s/^\('([^']*)'.*\[([0-9, ]*)\], \[[0-9, ]*\]\)$/\1 \2/" | sort
}
# KWin records the symbol that Shift gives with the key, without Shift: on the session's US
# layout Ctrl+Shift+2 is Ctrl+@, Ctrl+Shift+1 Ctrl+! and Ctrl+Shift+Alt+3 Ctrl+Alt+#. As Qt's
# combined key codes: Ctrl = 0x04000000, Alt = 0x08000000, then '@' 0x40, '!' 0x21, '#' 0x23.
expected_shortcuts=$'area 67108928\nfull-screen 67108897\nwindow 201326627'
shortcuts_bound() { [ "$(our_shortcuts)" = "$expected_shortcuts" ]; }

# Starts the app and waits until it says it is ready, then until kglobalaccel holds our three
# shortcuts, once.
start_app() {
    : >"$KDESESSION_DIR/ready"
    session_spawn "$KDESESSION_DIR/app.log" "$app"
    app_pid=$!
    session_wait_until 60 grep -qx READY=1 "$KDESESSION_DIR/ready" ||
        fail "the app did not get ready: $(cat "$KDESESSION_DIR/app.log")"
    session_wait_until 30 shortcuts_bound ||
        fail "kglobalaccel does not hold our three shortcuts: $(our_shortcuts | tr '\n' ';')"
    local ours
    ours=$(components | grep -o "'/component/[^']*pixelmarque[^']*'" | wc -l)
    [ "$ours" = 1 ] || fail "kglobalaccel holds $ours components of ours: $(components)"
}

# The arguments of the capture tool the app runs, without the program and the file at the end.
tool_arguments() {
    local pid
    pid=$(session_children "$app_pid" "$tool" | head -n1)
    [ -n "$pid" ] || return 1
    tr '\0' '\n' <"/proc/$pid/cmdline" | sed '1d;$d' | paste -sd' '
}
tool_ended() { [ -z "$(session_children "$app_pid" "$tool")" ]; }
app_alive() { session_ended "$app_pid" && fail "the app ($app_pid) has ended: $(cat "$KDESESSION_DIR/app.log")"; true; }

# Waits until the window of `want` (a PID) has the focus. The test moves no focus itself: KWin
# gives it, as it gives it to a user, and this says where it went.
focus_on() { [ "$(active_pid)" = "$1" ]; }
focus_is() {
    local want=$1 what=$2
    session_wait_until 20 focus_on "$want" ||
        fail "$what: the focus is on $(active_pid), not on $want: $(windows)"
}

# Presses `keys` and waits for the capture tool with `arguments`; prints nothing.
capture_starts() {
    local keys=$1 arguments=$2 what=$3 seen=""
    press "$keys"
    local deadline=$((SECONDS + 30))
    while [ "$SECONDS" -le "$deadline" ]; do
        app_alive
        seen=$(tool_arguments) && break
        sleep 0.05
    done
    [ -n "$seen" ] || fail "$what: $keys started no capture"
    [ "$seen" = "$arguments" ] || fail "$what: $keys ran the capture tool with '$seen', not '$arguments'"
}

more_windows_than() { [ "$(windows_of "$app_pid" | wc -l)" -gt "$1" ]; }

# Ctrl+Shift+1: the tool grabs the whole screen and an editor of ours shows.
full_screen() {
    local what=$1 before
    before=$(windows_of "$app_pid" | wc -l)
    capture_starts ctrl+shift+1 "-x -m" "$what"
    session_wait_until 60 tool_ended || fail "$what: the full-screen capture did not end"
    session_wait_until 30 more_windows_than "$before" ||
        fail "$what: no editor showed after the full-screen capture: $(windows)"
    windows_of "$app_pid" | grep -q ' org\.pixelmarque\.Pixelmarque Pixelmarque$' ||
        fail "$what: no editor of ours among $(windows)"
}

no_portal_dialog() { [ -z "$(windows_of "$KDESESSION_PORTAL_KDE_PID")" ]; }

# Escape while the window in front has the focus, until the capture tool has ended: a window
# may take the focus a moment before it handles keys (the portal's dialog loads its QML once
# shown), and a stray Escape must not reach the window behind.
cancel() {
    local front_pid=$1 what=$2 deadline=$((SECONDS + 30))
    until tool_ended; do
        [ "$SECONDS" -le "$deadline" ] || fail "$what: the selection did not end on Escape"
        [ "$(active_pid)" != "$front_pid" ] || press escape
        session_wait_until 1 tool_ended || true
    done
}

# How many window selections the bus has routed to KWin's screenshot service.
pickings() { grep -c 'member=CaptureInteractive' "$KDESESSION_DIR/monitor.log" || true; }
pickings_more_than() { [ "$(pickings)" -gt "$1" ]; }

# Ctrl+Shift+2 and Ctrl+Shift+Alt+3: the selection starts, the tool's own overlay in front for an
# area, KWin's own window selection for a window (on Wayland the tool cannot list the windows
# itself), which shows no window and grabs the keys; Escape ends it and leaves nothing behind:
# no tool, no dialog, no new window of ours.
selection() {
    local keys=$1 arguments=$2 front=$3 what=$4 before front_pid picked
    before=$(windows_of "$app_pid")
    picked=$(pickings)
    capture_starts "$keys" "$arguments" "$what"
    if [ "$front" = overlay ]; then
        front_pid=$(session_children "$app_pid" "$tool" | head -n1)
        focus_is "$front_pid" "$what: the $front"
    else
        session_wait_until 20 pickings_more_than "$picked" ||
            fail "$what: the tool did not ask KWin for its window selection"
        # The focus stays where it was: Escape reaches KWin's selection once it runs, and
        # until then the window in front, to which it means nothing.
        front_pid=$(active_pid)
    fi
    cancel "$front_pid" "$what"
    session_wait_until 20 no_portal_dialog ||
        fail "$what: the portal's dialog stayed: $(windows)"
    [ "$(windows_of "$app_pid")" = "$before" ] ||
        fail "$what: the app's windows changed after Escape: $(windows)"
}

t0=$SECONDS
kdesession_start --trust "$kwin_tool"
session_listen_ready "$KDESESSION_DIR/ready" || fail "could not listen for the app's readiness"
session_spawn "$KDESESSION_DIR/monitor.log" dbus-monitor --session \
    "type='method_call',interface='org.kde.KWin.ScreenShot2'"

# Another program's window, which has the focus.
session_spawn "$KDESESSION_DIR/other.log" "$other_window" window 400 300 '#3a7f2c'
other_pid=$!
focus_is "$other_pid" "the other program's window"

start_app
[ -z "$(windows_of "$app_pid")" ] || fail "the app showed a window at start: $(windows)"

# From the other program's window.
full_screen "Ctrl+Shift+1 from another window"
# KWin gives the new editor the focus: from here on one of ours has it.
focus_is "$app_pid" "the editor after Ctrl+Shift+1"
selection ctrl+shift+2 "-i -x" overlay "Ctrl+Shift+2 from our editor"
focus_is "$app_pid" "the editor after the area selection"
selection ctrl+shift+alt+3 "-i -W -x" picker "Ctrl+Shift+Alt+3 from our editor"
focus_is "$app_pid" "the editor after the window selection"
full_screen "Ctrl+Shift+1 from our editor"

# Quit from the editor (Ctrl+Q) and start again: bound again, one copy in kglobalaccel.
focus_is "$app_pid" "the editor before Ctrl+Q"
press ctrl+q
session_wait_until 20 session_ended "$app_pid" || fail "Ctrl+Q did not quit the app"
focus_is "$other_pid" "the other program's window after the app quit"
start_app
selection ctrl+shift+2 "-i -x" overlay "Ctrl+Shift+2 from another window, after a restart"
selection ctrl+shift+alt+3 "-i -W -x" picker "Ctrl+Shift+Alt+3 from another window, after a restart"
full_screen "Ctrl+Shift+1 from another window, after a restart"
# A user whose layout is French, where Shift with the 2 key types "2": the same physical keys
# make Ctrl+2, Ctrl+1 and Ctrl+Alt+3 for KWin, and the app proposes those. KWin switches to the
# layout as it does when the user picks it in the settings; kglobalaccel drops the shortcuts of
# the app that quit, as for a first start on this layout.
focus_is "$app_pid" "the editor before the second Ctrl+Q"
press ctrl+q
session_wait_until 20 session_ended "$app_pid" || fail "Ctrl+Q did not quit the app"
printf '[Layout]\nLayoutList=fr\nUse=true\n' >"$XDG_CONFIG_HOME/kxkbrc"
dbus-send --session --type=signal /Layouts org.kde.keyboard.reloadConfig
gdbus call --session --dest org.kde.kglobalaccel --object-path /component/pixelmarque \
    --method org.kde.kglobalaccel.Component.cleanUp >/dev/null
# Ctrl = 0x04000000, Alt = 0x08000000, then '2' 0x32, '1' 0x31, '3' 0x33.
expected_shortcuts=$'area 67108914\nfull-screen 67108913\nwindow 201326643'
start_app
selection ctrl+shift+2 "-i -x" overlay "Ctrl+Shift+2 on a French layout"
full_screen "Ctrl+Shift+1 on a French layout"

# Asked to bind shortcuts the session already has, the KDE portal opens its shortcut settings
# (System Settings; here, with none installed, it says it found nothing to open them with).
! grep 'kcm_keys' "$KDESESSION_DIR/portal-kde.log" ||
    fail "the portal was made to open its shortcut settings"
echo "hot keys on KDE: three shortcuts bound through the portal, each pressed from another" \
    "program's window and from our editor started its capture; after a restart bound again" \
    "with no second copy; on a French layout bound to the same physical keys ($((SECONDS - t0)) s)"
