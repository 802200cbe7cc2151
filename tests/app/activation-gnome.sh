#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Which window of the real app gets the keyboard focus on a real headless GNOME 43 (Wayland), with
# mutter's default rules, when later launches hand their request to the running app. The launches
# come from a launcher of the test's own (tests/rigs/activation-launcher.c) that has the focus and,
# as docks and terminals do, asks mutter for an xdg-activation token with the key press that
# starts the program, and passes it in XDG_ACTIVATION_TOKEN; or passes a made-up token, or none.
# Checked:
#   - `pixelmarque`, with the stand-in window already open behind the launcher: with the
#     launcher's token the stand-in window comes to the front with the focus; without a token
#     or with a forged one the focus stays with the launcher (mutter's own rule for a window
#     that asks to be activated);
#   - `pixelmarque open FILE` and `pixelmarque capture screen`: the new editor has the focus,
#     with a token, a forged one or none (mutter gives a new window the focus);
#   - the full-screen hot key, pressed in the launcher: the new editor has the focus;
#   - the app lives through all of it.
#
# Usage: activation-gnome.sh <pixelmarque> <activation-launcher>
#   (pixelmarque-screencapture lies beside pixelmarque)
set -euo pipefail
app=$(realpath "$1")
launcher=$(realpath "$2")
# shellcheck source=tests/rigs/gnomesession.sh
source "$(dirname "$0")/../rigs/gnomesession.sh"
fail() { gnomesession_fail "$@"; }
unset PIXELMARQUE_PLATFORM

windows() { gnomesession_windows; }
windows_of() { gnomesession_windows_of "$1"; }
# The stand-in for the tray is the app's small window; editors are larger.
# It hides during a capture and comes back as a new window.
fallback_window() { windows | awk -F'\t' -v pid="$app_pid" '$2 == pid && $4 <= 400 { print $1 }'; }
editors() { windows | awk -F'\t' -v pid="$app_pid" '$2 == pid && $4 > 400 { print $1 }' | sort; }
focused_window() { gnomesession_focused_window; }
focus_on() { gnomesession_has_focus "$1"; }
app_check() { session_ended "$app_pid" && fail "the app ($app_pid) has ended: $(cat "$GNOMESESSION_DIR/app.log")"; true; }

# Waits up to 60 s for an editor that is not among `known`, and prints its id.
new_editor() { app_check && session_new_line editors "$1" 60; }

# Gives the launcher the focus, as the user's click on it would.
focus_launcher() {
    gnomesession_shell focus "$launcher_window"
    session_wait_until 10 focus_on "$launcher_window" ||
        fail "the launcher did not take the focus: $(windows)"
}

# Has the launcher run the app with these arguments, on `key` (1: a token asked for with the
# press, 2: a forged token, 3: none), and waits until the launch has ended well.
launches=0
launch() {
    local key=$1
    shift
    : >"$GNOMESESSION_DIR/arguments"
    [ $# -eq 0 ] || printf '%s\n' "$@" >"$GNOMESESSION_DIR/arguments"
    focus_launcher
    gnomesession_keys "$key"
    launches=$((launches + 1))
    session_wait_until 60 sh -c "[ \$(grep -c '^exit [0-9]* 0$' '$GNOMESESSION_DIR/launcher.log') -ge $launches ]" ||
        fail "launch $launches (key $key, $*) did not end well: $(cat "$GNOMESESSION_DIR/launcher.log")"
}

# `pixelmarque open FILE` from the launcher: a new editor, which has the focus.
open_focuses_editor() {
    local key=$1 what=$2 before editor
    before=$(editors)
    launch "$key" open "$GNOMESESSION_DIR/image.png"
    editor=$(new_editor "$before") || fail "$what: no editor opened: $(windows)"
    session_wait_until 20 focus_on "$editor" ||
        fail "$what: the focus is on $(focused_window), not on the new editor $editor: $(windows)"
}

t0=$SECONDS
gnomesession_start --output 1280x800
session_listen_ready "$GNOMESESSION_DIR/ready" || fail "could not listen for the app's readiness"
convert -size 320x200 xc:'#c04020' "PNG24:$GNOMESESSION_DIR/image.png"

# The launcher runs the app with the arguments the test wrote last (one a line).
# It runs as the launcher's child and ends with it.
cat >"$GNOMESESSION_DIR/run-app" <<EOF
#!/bin/bash
mapfile -t arguments <"$GNOMESESSION_DIR/arguments"
exec "$app" "\${arguments[@]}"
EOF
chmod +x "$GNOMESESSION_DIR/run-app"
: >"$GNOMESESSION_DIR/arguments"

: >"$GNOMESESSION_DIR/ready"
QT_QPA_PLATFORM=wayland session_spawn "$GNOMESESSION_DIR/app.log" "$app"
app_pid=$!
session_wait_until 60 grep -qx READY=1 "$GNOMESESSION_DIR/ready" ||
    fail "the app did not get ready: $(cat "$GNOMESESSION_DIR/app.log")"
session_wait_until 30 sh -c "[ -n \"\$('$GNOMESESSION_RIGS/gnomeshell.py' windows | awk -F'\t' '\$2 == $app_pid')\" ]" ||
    fail "the app showed no stand-in window: $(windows)"
fallback=$(fallback_window)

session_spawn "$GNOMESESSION_DIR/launcher.log" "$launcher" "$GNOMESESSION_DIR/run-app"
launcher_pid=$!
session_wait_until 30 sh -c "[ -n \"\$('$GNOMESESSION_RIGS/gnomeshell.py' windows | awk -F'\t' '\$2 == $launcher_pid')\" ]" ||
    fail "the launcher showed no window: $(cat "$GNOMESESSION_DIR/launcher.log")"
launcher_window=$(windows_of "$launcher_pid")

# A second `pixelmarque` brings the stand-in window up. The launch ends once the app has its
# request; the app then activates its window at once: a second is long enough to see the focus
# go, and the focus must still be on the launcher after it.
for key in 3 2; do
    launch "$key"
    sleep 1
    focus_on "$launcher_window" ||
        fail "a launch with key $key (no real token) moved the focus to $(focused_window): $(windows)"
done
launch 1
session_wait_until 20 focus_on "$fallback" ||
    fail "with the launcher's token the stand-in window $fallback did not take the focus: $(windows)"
grep -q '^token .' "$GNOMESESSION_DIR/launcher.log" || fail "mutter gave the launcher no token"

open_focuses_editor 1 "open with the launcher's token"
open_focuses_editor 2 "open with a forged token"
open_focuses_editor 3 "open without a token"

# A full-screen capture from the launcher, then its hot key pressed in the launcher: the editor
# that opens after the capture has the focus.
before=$(editors)
launch 1 capture screen
editor=$(new_editor "$before") || fail "capture screen: no editor opened: $(windows)"
session_wait_until 20 focus_on "$editor" || fail "capture screen: the editor has no focus: $(windows)"
before=$(editors)
focus_launcher
gnomesession_keys ctrl+shift+1
editor=$(new_editor "$before") || fail "the full-screen hot key opened no editor: $(windows)"
session_wait_until 20 focus_on "$editor" || fail "the full-screen hot key: the editor has no focus: $(windows)"

app_check
echo "activation on GNOME: the stand-in window came to the front only with the launcher's token;" \
    "every new editor (open with a token, a forged one or none, a capture, a hot key) had the" \
    "focus ($((SECONDS - t0)) s)"
