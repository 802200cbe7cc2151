#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Runs a test program in an environment of its own: a fresh private runtime folder, and none of
# the caller's session bus, display or sound server, so that what the machine has running never
# changes a result. Tests that need a bus or a display start their own (dbus-run-session,
# tests/rigs/xsession.sh).
# Usage: private-env.sh COMMAND [ARGS...]      Exits with the command's status.
set -euo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/pixelmarque-test.XXXXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -m 0700 "$dir/runtime"
export XDG_RUNTIME_DIR=$dir/runtime
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY PULSE_SERVER PIPEWIRE_REMOTE NOTIFY_SOCKET
status=0
"$@" || status=$?
exit "$status"
