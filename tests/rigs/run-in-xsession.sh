#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Runs a command inside a private X session with a tray host (tests/rigs/xsession.sh), for the
# whole-app benchmarks: a 1920 x 1080 screen, openbox, trayer and a session bus of their own.
# Usage: run-in-xsession.sh COMMAND [ARGS...]      Exits with the command's status.
set -euo pipefail
# shellcheck source=tests/rigs/xsession.sh
source "$(dirname "$0")/xsession.sh"
xsession_start --tray --screen 1920x1080
# In the background and tracked, so that a stopped run stops the command too.
"$@" &
session_track $!
status=0
wait $! || status=$?
exit "$status"
