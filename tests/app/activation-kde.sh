#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Which window of the real app gets the keyboard focus on a real KDE Plasma session (KWin 5.27 on
# Wayland) with KWin's default focus stealing prevention, as users have it, when later launches
# hand their request to the running app. The launches come from a launcher of the test's own
# (tests/rigs/activation-launcher.c) that has the focus and, as docks and terminals do, asks KWin
# for an xdg-activation token with the key press that starts the program and passes it in
# XDG_ACTIVATION_TOKEN; or passes a made-up token, or none. Checked: `pixelmarque open FILE` and
# `pixelmarque capture screen` end in a new editor that has the focus, with the launcher's token,
# a forged one or none (KWin gives every new window the focus); the editor's Ctrl+W gives the
# focus back to the launcher; the app lives through all of it.
#
# Usage: activation-kde.sh <pixelmarque> <kwin-tool> <activation-launcher>
#   (pixelmarque-screencapture lies beside pixelmarque)
set -euo pipefail
app=$(realpath "$1")
kwin_tool=$(realpath "$2")
launcher=$(realpath "$3")
# shellcheck source=tests/rigs/kdesession.sh
source "$(dirname "$0")/../rigs/kdesession.sh"
export KDESESSION_VERBOSE=1
fail() { kdesession_fail "$@"; }
unset PIXELMARQUE_PLATFORM

# The windows KWin shows: "PID active|- GEOMETRY APP_ID TITLE", one a line.
windows() { "$kwin_tool" windows; }
active_pid() { windows | awk '$2 == "active" { print $1 }'; }
editor_count() { windows | awk -v pid="$app_pid" '$1 == pid' | wc -l; }
press() { "$kwin_tool" keys "$@" || fail "kwin-tool could not press $*"; }
app_check() { session_ended "$app_pid" && fail "the app ($app_pid) has ended: $(cat "$KDESESSION_DIR/app.log")"; true; }
focus_on() { [ "$(active_pid)" = "$1" ]; }
focus_is() {
    session_wait_until 20 focus_on "$1" || fail "$2: the focus is on $(active_pid), not on $1: $(windows)"
}

# Has the launcher, which has the focus, run the app with these arguments on `key` (1: a token
# asked for with the press, 2: a forged token, 3: none); waits for the launch to end well, then
# for the new editor, which must have the focus, and closes it with Ctrl+W.
launches=0
editor_focused_after() {
    local key=$1 what=$2
    shift 2
    printf '%s\n' "$@" >"$KDESESSION_DIR/arguments"
    focus_is "$launcher_pid" "$what, before"
    local before
    before=$(editor_count)
    press "$key"
    launches=$((launches + 1))
    session_wait_until 60 sh -c "[ \$(grep -c '^exit [0-9]* 0$' '$KDESESSION_DIR/launcher.log') -ge $launches ]" ||
        fail "$what: the launch did not end well: $(cat "$KDESESSION_DIR/launcher.log")"
    session_wait_until 60 sh -c "[ \$('$kwin_tool' windows | awk -v pid=$app_pid '\$1 == pid' | wc -l) -gt $before ]" ||
        fail "$what: no editor opened: $(windows)"
    app_check
    focus_is "$app_pid" "$what: the new editor"
    press ctrl+w
    session_wait_until 20 sh -c "[ \$('$kwin_tool' windows | awk -v pid=$app_pid '\$1 == pid' | wc -l) -eq $before ]" ||
        fail "$what: Ctrl+W did not close the editor: $(windows)"
}

t0=$SECONDS
kdesession_start --trust "$kwin_tool"
session_listen_ready "$KDESESSION_DIR/ready" || fail "could not listen for the app's readiness"
convert -size 320x200 xc:'#c04020' "PNG24:$KDESESSION_DIR/image.png"

# The launcher runs the app with the arguments the test wrote last (one a line).
# It runs as the launcher's child and ends with it.
cat >"$KDESESSION_DIR/run-app" <<EOF
#!/bin/bash
mapfile -t arguments <"$KDESESSION_DIR/arguments"
exec "$app" "\${arguments[@]}"
EOF
chmod +x "$KDESESSION_DIR/run-app"

session_spawn "$KDESESSION_DIR/launcher.log" "$launcher" "$KDESESSION_DIR/run-app"
launcher_pid=$!
focus_is "$launcher_pid" "the launcher"

: >"$KDESESSION_DIR/ready"
session_spawn "$KDESESSION_DIR/app.log" "$app"
app_pid=$!
session_wait_until 60 grep -qx READY=1 "$KDESESSION_DIR/ready" ||
    fail "the app did not get ready: $(cat "$KDESESSION_DIR/app.log")"

editor_focused_after 1 "open with the launcher's token" open "$KDESESSION_DIR/image.png"
grep -q '^token .' "$KDESESSION_DIR/launcher.log" || fail "KWin gave the launcher no token"
editor_focused_after 2 "open with a forged token" open "$KDESESSION_DIR/image.png"
editor_focused_after 3 "open without a token" open "$KDESESSION_DIR/image.png"
editor_focused_after 1 "a full-screen capture with the launcher's token" capture screen
focus_is "$launcher_pid" "the launcher at the end"

app_check
echo "activation on KDE: every new editor (open with a token, a forged one or none, a capture)" \
    "had the focus and gave it back on Ctrl+W ($((SECONDS - t0)) s)"
