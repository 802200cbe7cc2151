#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The whole app on a real headless GNOME 43 (Wayland), one session for every case, driven by key
# and pointer events through mutter and read back with wl-paste, the portal's own screenshots and
# ImageMagick. Checked:
#   - started as the autostart entry starts it, the app shows no window; a plain launch then
#     shows the window that stands in for the missing tray;
#   - with the screenshot permission refused in the portal's permission store, a capture shows
#     the permission alert and runs no capture; its default button deletes the refusal, and the
#     next capture makes GNOME ask again (answered no with Escape, which the store keeps); a start
#     with the refusal kept shows the alert by itself;
#   - allowed: the full screen, an area dragged with the pointer, the delayed capture and
#     another program's window picked in the portal's dialog open an editor that takes the
#     keyboard focus, on the right pixels (against the portal's own screenshot, taken with our
#     windows out of the way: the stand-in window is never in a capture); Ctrl+C puts PNG and TIFF on the clipboard, read by wl-paste once the editor has
#     closed; the area overlay covers the screen and Escape ends it, as it ends the portal's
#     window selection; the stand-in window's first button starts an area capture; no capture
#     file of ours remains;
#   - with the AppIndicator extension enabled, the tray icon is used, and no window shows.
#
# Usage: app-gnome.sh <path to pixelmarque>   (pixelmarque-screencapture lies beside it)
set -euo pipefail
app=$(realpath "$1")
# shellcheck source=tests/rigs/gnomesession.sh
source "$(dirname "$0")/../rigs/gnomesession.sh"
fail() { gnomesession_fail "$@"; }
unset PIXELMARQUE_PLATFORM
tool_beside() {
    local installed
    installed=$(dirname "$1")/../libexec/pixelmarque/pixelmarque-screencapture
    if [ -x "$installed" ]; then realpath "$installed"; else echo "$(dirname "$1")/pixelmarque-screencapture"; fi
}
tool=$(tool_beside "$app")
[ -x "$tool" ] || fail "no capture tool beside the app: $tool"

windows() { gnomesession_windows; }
windows_of() { gnomesession_windows_of "$1"; }
app_windows() { windows_of "$app_pid"; }
# The editors are the app's big windows; the stand-in for the tray is small.
editors() { windows | awk -F'\t' -v pid="$app_pid" '$2 == pid && $4 > 400 { print $1 }' | sort; }
stand_in() { windows | awk -F'\t' -v pid="$app_pid" '$2 == pid && $4 <= 400 { print $1 }'; }
focused_window() { gnomesession_focused_window; }
window_gone() { gnomesession_window_gone "$1"; }
# Waits up to `seconds` for a line printed by `list` (a function) that is not among `known`.
new_in() { app_check && session_new_line "$@"; }
focus() { gnomesession_focus "$1"; }
# Minimizes or brings back a window through the shell.
shell_window() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "global.get_window_actors().map(a => a.meta_window)
            .filter(w => w.get_id() == $1).forEach(w => w.$2)" >/dev/null
}

app_check() { session_ended "$app_pid" && fail "the app ($app_pid) has ended: $(cat "$GNOMESESSION_DIR/app.log")"; true; }
tool_pids() { session_children "$app_pid" "$tool"; }
tool_running() { app_check && [ -n "$(tool_pids)" ]; }
tool_ended() { app_check && [ -z "$(tool_pids)" ]; }
# Ours, and the portal's own files, which the portal writes in the home folder for each request
# and the tool removes once read (the test's own screenshots are moved away by portalshot.py).
captures_left() {
    ls -A "$XDG_RUNTIME_DIR/pixelmarque/captures" 2>/dev/null
    find "$HOME" -maxdepth 2 -name 'Screenshot*.png'
}

app_start() {
    [ -n "${NOTIFY_SOCKET:-}" ] || session_listen_ready "$GNOMESESSION_DIR/ready" ||
        fail "could not listen for the app's readiness"
    : >"$GNOMESESSION_DIR/ready"
    QT_QPA_PLATFORM=wayland "$app" "$@" 2>>"$GNOMESESSION_DIR/app.log" &
    app_pid=$!
    session_track "$app_pid"
    session_wait_until 60 grep -qx READY=1 "$GNOMESESSION_DIR/ready" ||
        fail "the app did not get ready: $(cat "$GNOMESESSION_DIR/app.log")"
}
# A later launch, handed to the running app.
launch() { QT_QPA_PLATFORM=wayland "$app" "$@" 2>>"$GNOMESESSION_DIR/launch.log" || fail "'$*' exited with $?"; }

store() {
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method "org.freedesktop.impl.portal.PermissionStore.$1" "${@:2}"
}
store_answer() { store SetPermission screenshot true screenshot '' "['$1']" >/dev/null; }
# The answer kept for programs outside a sandbox, or "none".
stored_answer() {
    store Lookup screenshot screenshot 2>/dev/null |
        python3 -c 'import re, sys; m = re.search(r"\x27\x27: \[\x27(\w+)\x27\]", sys.stdin.read()); print(m.group(1) if m else "none")'
}
shell_modal() { gnomesession_eval_is "Main.modalCount > 0" true; }
no_shell_modal() { ! shell_modal; }

# The pixels of two images that differ, below the top bar (whose clock may turn meanwhile).
differing_below_bar() {
    convert "$1" -crop +0+40 +repage "$GNOMESESSION_DIR/below-1.png"
    convert "$2" -crop +0+40 +repage "$GNOMESESSION_DIR/below-2.png"
    compare -metric AE "$GNOMESESSION_DIR/below-1.png" "$GNOMESESSION_DIR/below-2.png" null: 2>&1 || true
}

# The desktop's own screenshot, with our windows out of the way.
reference_shot() {
    local out=$1 window
    for window in $(app_windows); do shell_window "$window" "minimize()"; done
    sleep 0.5
    "$GNOMESESSION_RIGS/portalshot.py" "$out" || fail "the portal took no screenshot"
    for window in $(app_windows); do shell_window "$window" "unminimize()"; done
}

# Checks that `editor` has the focus, copies its image to `file` with Ctrl+C, closes it with
# Ctrl+W and reads the clipboard once it is gone.
copy_editor_image() {
    local editor=$1 file=$2 what=$3
    [ "$(focused_window)" = "$editor" ] ||
        fail "$what: the editor $editor did not take the focus (focused: $(focused_window))"
    gnomesession_keys ctrl+c
    session_wait_until 20 sh -c 'wl-paste --list-types | grep -qx image/png' ||
        fail "$what: no image/png on the clipboard"
    gnomesession_keys ctrl+w
    session_wait_until 20 window_gone "$editor" || fail "$what: the editor did not close"
    wl-paste --list-types >"$GNOMESESSION_DIR/types"
    grep -qx image/tiff "$GNOMESESSION_DIR/types" || fail "$what: no image/tiff: $(cat "$GNOMESESSION_DIR/types")"
    wl-paste --type image/png >"$file" || fail "$what: wl-paste read nothing"
    pngcheck -q "$file" >/dev/null || fail "$what: the clipboard's PNG is broken"
    [ -z "$(captures_left)" ] || fail "$what: capture files left: $(captures_left)"
}

# A capture that ends in an editor showing the whole virtual monitor as the portal sees it.
whole_screen() {
    local what=$1 before editor started=$SECONDS
    before=$(editors)
    launch capture "$2"
    editor=$(new_in editors "$before" 60) || fail "$what: no editor showed"
    session_wait_until 30 tool_ended || fail "$what: the capture tool did not end"
    [ -n "$(stand_in)" ] || fail "$what: the stand-in window did not come back"
    copy_editor_image "$editor" "$GNOMESESSION_DIR/$2.png" "$what"
    reference_shot "$GNOMESESSION_DIR/$2-reference.png"
    [ "$(identify -format %wx%h "$GNOMESESSION_DIR/$2.png")" = 1280x800 ] ||
        fail "$what: the capture is $(identify -format %wx%h "$GNOMESESSION_DIR/$2.png")"
    local diff
    diff=$(differing_below_bar "$GNOMESESSION_DIR/$2.png" "$GNOMESESSION_DIR/$2-reference.png")
    [ "$diff" = 0 ] || fail "$what: $diff pixels differ from the portal's screenshot"
    echo $((SECONDS - started))
}

gnomesession_start --output 1280x800
mkdir -p "$HOME/Pictures"

# Another program's window, which the window capture takes.
gnomesession_show_target

# The session's start: no window. A plain launch shows the stand-in window.
app_start --autostart
sleep 1.5
[ -z "$(app_windows)" ] || fail "started with the session, the app showed $(app_windows)"
launch
session_wait_until 30 sh -c "[ -n \"\$($GNOMESESSION_RIGS/gnomeshell.py windows | awk -F'\t' -v pid=$app_pid '\$2 == pid')\" ]" ||
    fail "a plain launch showed no window"
stand_in_window=$(stand_in)
[ -n "$stand_in_window" ] || fail "the window shown is not the stand-in: $(windows)"

# Refused: the alert, and no capture. Its default button deletes the refusal.
store_answer no
before=$(app_windows)
launch capture screen
alert=$(new_in app_windows "$before" 30) || fail "a refused capture showed no alert"
sleep 1
[ -z "$(tool_pids)" ] || fail "a refused capture ran the capture tool"
# A capture would have hidden the stand-in window, which comes back as a new window.
! window_gone "$stand_in_window" || fail "a refused capture hid the stand-in window: $(windows)"
[ "$(stored_answer)" = no ] || fail "the alert changed the store by itself"
focus "$alert"
gnomesession_keys return
session_wait_until 20 window_gone "$alert" || fail "the alert stayed after Return"
answer_is() { [ "$(stored_answer)" = "$1" ]; }
session_wait_until 10 answer_is none || fail "the refusal is still stored: $(stored_answer)"

# Asked again: GNOME's question shows; Escape answers no, which the store keeps, and the failed
# capture brings the permission alert back rather than an alert about a failure.
before=$(app_windows)
launch capture screen
session_wait_until 30 shell_modal || fail "GNOME did not ask again"
gnomesession_keys escape
session_wait_until 40 tool_ended || fail "the capture tool did not end after the refusal"
session_wait_until 10 no_shell_modal || fail "GNOME's question stayed"
[ "$(stored_answer)" = no ] || fail "the store keeps $(stored_answer) after the refusal"
# The stand-in window comes back too, as a new window.
not_stand_in() { comm -23 <(app_windows) <(stand_in | sort); }
alert=$(new_in not_stand_in "$before" 30) || fail "the refusal in GNOME's question showed no alert"
[ "$(windows | awk -F'\t' -v id="$alert" '$1 == id { print $6 }')" = Pixelmarque ] ||
    fail "the window after the refusal is not an alert: $(windows)"
focus "$alert"
gnomesession_keys escape
session_wait_until 20 window_gone "$alert" || fail "the alert after the refusal stayed after Escape: $(windows)"
[ "$(stored_answer)" = no ] || fail "« Plus tard » changed the store: $(stored_answer)"
[ -z "$(editors)" ] || fail "a refused capture opened an editor"

# A start with the refusal kept shows the alert by itself; "Plus tard" (Escape) leaves it.
session_stop_pid "$app_pid"
app_start
alert=$(new_in app_windows "" 30) || fail "the launch check showed nothing"
session_wait_until 10 sh -c "[ \$($GNOMESESSION_RIGS/gnomeshell.py windows | awk -F'\t' -v pid=$app_pid '\$2 == pid' | wc -l) -ge 2 ]" ||
    fail "the launch check showed no alert beside the stand-in window"
alert=$(windows | awk -F'\t' -v pid="$app_pid" -v s="$(stand_in | head -1)" '$2 == pid && $1 != s { print $1 }' | head -1)
focus "$alert"
gnomesession_keys escape
session_wait_until 20 window_gone "$alert" || fail "the launch alert stayed after Escape"
[ "$(stored_answer)" = no ] || fail "« Plus tard » changed the store: $(stored_answer)"

# Allowed.
store_answer yes
screen_seconds=$(whole_screen "full screen" screen)
delayed_seconds=$(whole_screen "delayed" delayed)
[ "$delayed_seconds" -ge 5 ] || fail "the delayed capture took $delayed_seconds s"

# The area overlay answers Escape; then a dragged area gives exactly those pixels.
overlay_of_tool() {
    local pid
    for pid in $(tool_pids); do windows_of "$pid"; done
}
launch capture area
overlay=$(new_in overlay_of_tool "" 30) || fail "area: no overlay showed"
overlay_size=$(windows | awk -F'\t' -v id="$overlay" '$1 == id { print $4 "x" $5 }')
[ "$overlay_size" = 1280x800 ] || fail "area: the overlay is $overlay_size, not the whole screen"
gnomesession_keys escape
session_wait_until 30 tool_ended || fail "area: Escape did not end the overlay"
[ -z "$(editors)" ] || fail "area: an editor showed after Escape"
before=$(editors)
launch capture area
new_in overlay_of_tool "" 30 >/dev/null || fail "area: no overlay showed"
gnomesession_keys pointer:100,150 press pointer:420,390 release
editor=$(new_in editors "$before" 60) || fail "area: no editor after the drag"
copy_editor_image "$editor" "$GNOMESESSION_DIR/area.png" "area"
reference_shot "$GNOMESESSION_DIR/area-reference.png"
size=$(identify -format '%wx%h' "$GNOMESESSION_DIR/area.png")
[ "$size" = 320x240 ] || fail "area: the capture is $size, not 320x240"
convert "$GNOMESESSION_DIR/area-reference.png" -crop 320x240+100+150 +repage "$GNOMESESSION_DIR/area-expected.png"
diff=$(compare -metric AE "$GNOMESESSION_DIR/area.png" "$GNOMESESSION_DIR/area-expected.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "area: $diff pixels differ from the portal's screenshot"

# The window selection is the portal's own dialog; Escape ends it. Its "current window" is the
# one focused before, taken as GNOME frames it: the target's frame on the screen.
portal_windows() { windows_of "${GNOMESESSION_PIDS[portal-gnome]}"; }
known=$(portal_windows)
launch capture window
selection=$(new_in portal_windows "$known" 30) || fail "window: no selection showed"
focus "$selection"
gnomesession_keys escape
session_wait_until 30 tool_ended || fail "window: Escape did not end the selection"
[ -z "$(editors)" ] || fail "window: an editor showed after Escape"
focus "$target"
known=$(portal_windows)
launch capture window
selection=$(new_in portal_windows "$known" 30) || fail "window: no selection showed"
# The dialog may show before it has the keyboard: keys pressed then went to the window behind,
# and the whole screen was taken.
focus "$selection"
# Grab the current _window, Take _Screenshot, then _Share in the dialog that follows.
gnomesession_keys alt+w alt+s
session_wait_until 30 sh -c "[ -n \"\$($GNOMESESSION_RIGS/gnomeshell.py windows | awk -F'\t' -v pid=${GNOMESESSION_PIDS[portal-gnome]} -v s=$selection '\$2 == pid && \$1 != s')\" ]" ||
    fail "window: the portal did not offer its screenshot"
before=$(editors)
gnomesession_keys alt+s
editor=$(new_in editors "$before" 60) || fail "window: no editor showed"
copy_editor_image "$editor" "$GNOMESESSION_DIR/window.png" "window"
# Focused, as when it was taken: its header bar looks otherwise when it is not.
focus "$target"
reference_shot "$GNOMESESSION_DIR/window-reference.png"
# GNOME hands the window with the margin its shadows take (the buffer), drawn alone; the frame
# inside it is the window's own pixels, as on the screen.
rects=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Eval "(() => { const w = global.get_window_actors().map(a => a.meta_window)
        .find(w => w.get_id() == $target); const f = w.get_frame_rect(), b = w.get_buffer_rect();
        return [f.width, f.height, f.x, f.y, b.width, b.height, b.x, b.y].join(','); })()" |
    sed "s/.*'\"\(.*\)\"')/\1/")
IFS=, read -r width height left top buffer_width buffer_height buffer_left buffer_top <<<"$rects"
size=$(identify -format '%wx%h' "$GNOMESESSION_DIR/window.png")
[ "$size" = "${buffer_width}x$buffer_height" ] ||
    fail "window: the capture is $size, the window's buffer ${buffer_width}x$buffer_height"
# The frame's rounded top corners are see-through in the window drawn alone: left out.
corners=(-fill black -draw "rectangle 0,0 7,7" -draw "rectangle $((width - 8)),0 $((width - 1)),7")
convert "$GNOMESESSION_DIR/window.png" -crop "${width}x$height+$((left - buffer_left))+$((top - buffer_top))" \
    +repage "${corners[@]}" "$GNOMESESSION_DIR/window-frame.png"
convert "$GNOMESESSION_DIR/window-reference.png" -crop "${width}x$height+$left+$top" +repage \
    "${corners[@]}" "$GNOMESESSION_DIR/window-expected.png"
diff=$(compare -metric AE "$GNOMESESSION_DIR/window-frame.png" "$GNOMESESSION_DIR/window-expected.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "window: $diff pixels differ from the window on the portal's screenshot"

# The stand-in window's first command: the area overlay.
focus "$(stand_in)"
gnomesession_keys space
new_in overlay_of_tool "" 30 >/dev/null || fail "the stand-in's first button started no area capture"
gnomesession_keys escape
session_wait_until 30 tool_ended || fail "the stand-in's capture did not end on Escape"
session_wait_until 10 sh -c "[ -n \"\$($GNOMESESSION_RIGS/gnomeshell.py windows | awk -F'\t' -v pid=$app_pid '\$4 <= 400')\" ]" ||
    fail "the stand-in window did not come back"
[ -z "$(captures_left)" ] || fail "capture files left: $(captures_left)"

# With the AppIndicator extension, as Ubuntu ships it: the tray icon, no window.
session_stop_pid "$app_pid"
gsettings set org.gnome.shell enabled-extensions \
    "['unsafe-mode@tests.pixelmarque.org', 'ubuntu-appindicators@ubuntu.com']"
session_wait_until 30 session_has_owner org.kde.StatusNotifierWatcher ||
    fail "the AppIndicator extension offers no StatusNotifierWatcher"
app_start
registered() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
        RegisteredStatusNotifierItems
}
owner_pid() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID "$1" | sed "s/.*uint32 \([0-9]*\).*/\1/"
}
ours_registered() {
    local item
    # Each item is its bus name, followed by @ and its object path in the extension's list.
    for item in $(registered | grep -o "'[^']*'" | tr -d "'"); do
        item=${item%%@*}
        [ "$(owner_pid "${item%%/*}")" = "$app_pid" ] && return 0
    done
    return 1
}
session_wait_until 30 ours_registered || fail "no tray icon of ours: $(registered)"
sleep 1
[ -z "$(app_windows)" ] || fail "with a tray the app showed a window: $(windows)"

echo "GNOME: autostart start hidden, plain launch shows the stand-in; refusal -> alert, reset," \
    "asked again; full screen ${screen_seconds}s, delayed ${delayed_seconds}s, area and window" \
    "exact against the portal, PNG and TIFF read back by wl-paste; Escape ends the overlay and the" \
    "window selection; the stand-in's command; AppIndicator tray icon"
