#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The global hot keys of the real app on a real headless GNOME 43 (Wayland), where they are
# GNOME custom keybindings that gsd-media-keys runs, pressed as real key events through mutter.
# The user already has a custom keybinding of their own on Ctrl+Shift+2. Checked:
#   - the app adds exactly two entries (full screen, window), named and bound as GNOME spells
#     them, and leaves the user's alone;
#   - Ctrl+Shift+1 starts the full-screen capture and opens an editor, with another program's
#     window focused and again with one of our own windows focused;
#   - Ctrl+Shift+Alt+3 starts the window selection (Escape ends it);
#   - Ctrl+Shift+2 runs the user's command, not ours;
#   - a second start adds nothing; a start from another folder, whose name holds quotes, spaces
#     and a dollar sign, moves our commands there, and Ctrl+Shift+1 then runs that copy;
#   - the README's removal commands take ours away and leave the user's; a start after that
#     adds nothing;
#   - once the user gives Ctrl+Shift+2 up, a start binds the area capture there, and the key
#     starts the area selection, which Escape ends.
#
# Usage: hotkeys-gnome.sh <path to pixelmarque> <README.md>
#   (pixelmarque-screencapture lies beside pixelmarque)
set -euo pipefail
app=$(realpath "$1")
readme=$(realpath "$2")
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

media_keys=org.gnome.settings-daemon.plugins.media-keys
folder=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings
user_entry=$folder/custom0/
entry_get() { gsettings get "$media_keys.custom-keybinding:$1" "$2"; }
entry_set() { gsettings set "$media_keys.custom-keybinding:$1" "$2" "$3"; }
bindings() { gsettings get "$media_keys" custom-keybindings; }
# Our entries and the user's, whole, for comparing before and after.
entries() {
    local path
    for path in "$user_entry" "$folder/pixelmarque-area/" "$folder/pixelmarque-full-screen/" \
        "$folder/pixelmarque-window/"; do
        echo "$path $(entry_get "$path" name) $(entry_get "$path" binding) $(entry_get "$path" command)"
    done
}
# The words GLib's shell rules, which gsd-media-keys applies, read in a command line.
shell_words() {
    /usr/bin/python3 -c 'import sys
from gi.repository import GLib
print("\n".join(GLib.shell_parse_argv(sys.argv[1])[1]))' "$1"
}

windows() { gnomesession_windows; }
windows_of() { gnomesession_windows_of "$1"; }
# The ids of the app's editors: its windows but the small one that stands in for the tray, which
# hides during a capture and comes back as a new window.
editors() { windows | awk -F'\t' -v pid="$app_pid" '$2 == pid && $4 > 400 { print $1 }' | sort; }
focused_window() { gnomesession_focused_window; }
# Waits up to `seconds` for a line printed by `list` (a function) that is not among `known`, and
# prints it.
new_in() { app_check && session_new_line "$@"; }
focus() { gnomesession_focus "$1"; }

app_check() { session_ended "$app_pid" && fail "the app ($app_pid) has ended: $(cat "$GNOMESESSION_DIR/app.log")"; true; }
tool_pids() { session_children "$app_pid" "$tool"; }
tool_running() { app_check && [ -n "$(tool_pids)" ]; }
tool_ended() { app_check && [ -z "$(tool_pids)" ]; }

# Starts `app` as a GNOME user's session would, on Wayland with the platform it chooses, and waits
# until it says it is ready: then its hot keys are in place.
app_start() {
    [ -n "${NOTIFY_SOCKET:-}" ] || session_listen_ready "$GNOMESESSION_DIR/ready" ||
        fail "could not listen for the app's readiness"
    : >"$GNOMESESSION_DIR/ready"
    QT_QPA_PLATFORM=wayland "$app" 2>"$GNOMESESSION_DIR/app.log" &
    app_pid=$!
    session_track "$app_pid"
    session_wait_until 60 grep -qx READY=1 "$GNOMESESSION_DIR/ready" ||
        fail "the app did not get ready: $(cat "$GNOMESESSION_DIR/app.log")"
}
app_stop() {
    session_stop_pid "$app_pid"
}

# Waits for the capture tool and checks its command line holds `words`. A tool seen while it
# ends has an empty command line already: it is read in the same look.
tool_seen() {
    local pid
    for pid in $(tool_pids); do
        tr '\0' ' ' <"/proc/$pid/cmdline" >"$GNOMESESSION_DIR/tool.command" 2>/dev/null || true
        [ ! -s "$GNOMESESSION_DIR/tool.command" ] || return 0
    done
    return 1
}
tool_runs_as() {
    local what=$1 words=$2 command
    session_wait_until 30 tool_seen || fail "$what: no capture started"
    command=$(cat "$GNOMESESSION_DIR/tool.command")
    [[ "$command" == *"$words"* ]] || fail "$what: the capture tool runs as $command"
}

# Ctrl+Shift+1 with `window` focused: the full-screen capture runs, then an editor shows.
full_screen() {
    local what=$1 window=$2 before editor
    focus "$window"
    before=$(editors)
    gnomesession_keys ctrl+shift+1
    tool_runs_as "$what" " -x -m "
    editor=$(new_in editors "$before" 60) || fail "$what: no editor showed"
    session_wait_until 30 tool_ended || fail "$what: the capture tool did not end"
    echo "$editor"
}

gnomesession_start --output 1280x800

# The user's own keybinding on Ctrl+Shift+2, from before the app.
entry_set "$user_entry" name "'Toucher un fichier'"
entry_set "$user_entry" command "'touch $GNOMESESSION_DIR/user-pressed'"
entry_set "$user_entry" binding "'<Control><Shift>2'"
gsettings set "$media_keys" custom-keybindings "['$user_entry']"
user_before=$(entries | sed -n 1p)

# Another program's window.
gnomesession_show_target

app_start
[ "$(bindings)" = "['$user_entry', '$folder/pixelmarque-full-screen/', '$folder/pixelmarque-window/']" ] ||
    fail "the custom keybindings are $(bindings)"
[ "$(entries | sed -n 1p)" = "$user_before" ] || fail "the user's entry changed: $(entries | sed -n 1p)"
expected="$folder/pixelmarque-full-screen/ \"Capturer l'écran entier\" '<Control><Shift>1' \"'$app' 'capture' 'screen'\""
[ "$(entries | sed -n 3p)" = "$expected" ] || fail "full screen: $(entries | sed -n 3p)"
[ "$(entry_get "$folder/pixelmarque-window/" binding)" = "'<Control><Shift><Alt>3'" ] ||
    fail "window: $(entries | sed -n 4p)"
[ "$(entry_get "$folder/pixelmarque-area/" binding)" = "''" ] || fail "area: $(entries | sed -n 2p)"

editor=$(full_screen "from another window" "$target")
full_screen "from one of our windows" "$editor" >/dev/null

# Ctrl+Shift+Alt+3: the window selection, which on Wayland is the screenshot portal's own dialog;
# Escape ends it, and no editor shows.
focus "$target"
before=$(editors)
portal_windows() { windows_of "${GNOMESESSION_PIDS[portal-gnome]}"; }
known=$(portal_windows)
gnomesession_keys ctrl+shift+alt+3
tool_runs_as "Ctrl+Shift+Alt+3" " -i -W -x "
selection=$(new_in portal_windows "$known" 30) ||
    fail "Ctrl+Shift+Alt+3 showed no window selection"
focus "$selection"
gnomesession_keys escape
session_wait_until 30 tool_ended || fail "the window selection did not end on Escape"
sleep 1
[ "$(editors)" = "$before" ] || fail "an editor showed after Escape"

# Ctrl+Shift+2 is the user's.
focus "$target"
gnomesession_keys ctrl+shift+2
session_wait_until 30 test -e "$GNOMESESSION_DIR/user-pressed" || fail "Ctrl+Shift+2 did not run the user's command"
sleep 1
[ -z "$(tool_pids)" ] || fail "Ctrl+Shift+2 started a capture"

# A second start changes nothing.
first=$(bindings)
first_entries=$(entries)
app_stop
app_start
[ "$(bindings)" = "$first" ] || fail "the second start changed the list: $(bindings)"
[ "$(entries)" = "$first_entries" ] || fail "the second start changed the entries: $(entries)"
app_stop

# The executable moves to a folder whose name GLib's shell rules must keep whole.
moved_dir="$GNOMESESSION_DIR/l'appli \$HOME \"copie\" \`id\`"
mkdir "$moved_dir"
cp "$app" "$tool" "$moved_dir/"
app=$moved_dir/$(basename "$app")
tool=$moved_dir/$(basename "$tool")
app_start
[ "$(bindings)" = "$first" ] || fail "the moved start changed the list: $(bindings)"
command=$(gsettings get "$media_keys.custom-keybinding:$folder/pixelmarque-full-screen/" command |
    /usr/bin/python3 -c 'import sys; from gi.repository import GLib; print(GLib.Variant.parse(None, sys.stdin.read(), None, None).get_string())')
[ "$(shell_words "$command")" = "$(printf '%s\ncapture\nscreen' "$app")" ] ||
    fail "the moved command reads $(shell_words "$command")"
full_screen "the moved executable" "$target" >/dev/null
[ "$(entries | sed -n 1p)" = "$user_before" ] || fail "the user's entry changed: $(entries | sed -n 1p)"

# The README's commands remove ours, and only ours; a later start does not add them again.
app_stop
sed -n '/^To remove GNOME.s three keybindings/,/^```$/p' "$readme" | sed '1,/^```sh$/d; /^```$/d' \
    >"$GNOMESESSION_DIR/remove.sh"
grep -q 'dconf reset' "$GNOMESESSION_DIR/remove.sh" || fail "no removal commands in the README"
bash -eu "$GNOMESESSION_DIR/remove.sh" || fail "the README's removal commands failed"
[ "$(bindings)" = "['$user_entry']" ] || fail "after the removal the list is $(bindings)"
[ "$(entry_get "$folder/pixelmarque-full-screen/" command)" = "''" ] ||
    fail "the removal left our entry's command"
[ "$(entries | sed -n 1p)" = "$user_before" ] || fail "the removal changed the user's entry"
app_start
[ "$(bindings)" = "['$user_entry']" ] || fail "a start after the removal added: $(bindings)"


# The user gives Ctrl+Shift+2 up: the next start binds the area capture there, and only that one,
# since the other two were taken away on purpose. The key starts the area selection, whose
# overlay comes in front, and Escape ends it with no editor.
app_stop
gsettings set "$media_keys" custom-keybindings "[]"
dconf reset -f "$user_entry"
app_start
[ "$(bindings)" = "['$folder/pixelmarque-area/']" ] || fail "with Ctrl+Shift+2 free the list is $(bindings)"
[ "$(entry_get "$folder/pixelmarque-area/" binding)" = "'<Control><Shift>2'" ] ||
    fail "area: $(entries | sed -n 2p)"
focus "$target"
before=$(editors)
gnomesession_keys ctrl+shift+2
tool_runs_as "Ctrl+Shift+2" " -i -x "
overlay_windows() {
    local pid
    for pid in $(tool_pids); do windows_of "$pid"; done
}
new_in overlay_windows "" 30 >/dev/null || fail "Ctrl+Shift+2 showed no overlay"
deadline=$((SECONDS + 30))
until tool_ended; do
    [ "$SECONDS" -le "$deadline" ] || fail "Escape did not end the area selection (focused: $(focused_window))"
    gnomesession_keys escape
    session_wait_until 2 tool_ended || true
done
sleep 1
[ "$(editors)" = "$before" ] || fail "an editor showed after the area selection was cancelled"

echo "GNOME hot keys: two entries added beside the user's Ctrl+Shift+2; Ctrl+Shift+1 captured the" \
    "screen from another window and from our editor; Ctrl+Shift+Alt+3 started the window" \
    "selection; Ctrl+Shift+2 ran the user's command; a second start added nothing; a moved" \
    "executable with a hostile folder name got the commands and ran; the README's commands" \
    "removed ours alone, for good; Ctrl+Shift+2, once the user gave it up, started the area selection"
