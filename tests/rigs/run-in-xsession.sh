#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Runs a command inside a private X session with a tray host (tests/rigs/xsession.sh), for the
# whole-app benchmarks: a screen (1920 x 1080 unless told), openbox, trayer and a session bus of
# their own.
# Usage: run-in-xsession.sh [--screen WIDTHxHEIGHT] COMMAND [ARGS...]
#   Exits with the command's status.
set -euo pipefail
# shellcheck source=tests/rigs/xsession.sh
source "$(dirname "$0")/xsession.sh"
screen=1920x1080
if [ "${1:-}" = --screen ]; then
  screen=$2
  shift 2
fi
xsession_start --tray --screen "$screen"
# In the background and tracked, so that a stopped run stops the command too.
"$@" &
session_track $!
status=0
wait $! || status=$?
exit "$status"
