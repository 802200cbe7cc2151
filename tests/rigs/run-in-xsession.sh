#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Runs a command inside a private X session with a tray host (tests/rigs/xsession.sh), for the
# whole-app benchmarks: a screen (1920 x 1080 unless told), openbox, trayer and a session bus of
# their own.
# Usage: run-in-xsession.sh [--screen WIDTHxHEIGHT] [--notifications] COMMAND [ARGS...]
#   --notifications: a notification server on the session bus too (notifications-stand-in.py),
#   as a desktop has; peers that look for one at start would otherwise wait for the bus to start
#   whatever service file claims the name.
#   Exits with the command's status.
set -euo pipefail
# shellcheck source=tests/rigs/xsession.sh
source "$(dirname "$0")/xsession.sh"
screen=1920x1080
notifications=false
while [ $# -gt 0 ]; do
  case $1 in
  --screen) screen=$2 && shift 2 ;;
  --notifications) notifications=true && shift ;;
  *) break ;;
  esac
done
xsession_start --tray --screen "$screen"
notifications_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q 'boolean true'
}
if $notifications; then
  session_spawn "$XSESSION_DIR/notifications.log" "$(dirname "$0")/notifications-stand-in.py"
  session_wait_until 10 notifications_owned || xsession_fail "the notification stand-in did not start"
fi
# In the background and tracked, so that a stopped run stops the command too.
"$@" &
session_track $!
status=0
wait $! || status=$?
exit "$status"
