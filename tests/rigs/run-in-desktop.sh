#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Runs a command inside a private desktop session of its own, on a 1920 x 1080 screen, for the
# benchmarks that measure the whole app on each desktop:
#   gnome  GNOME Shell 43, headless (tests/rigs/gnomesession.sh)
#   kde    KWin 5.27 with kded5 and the KDE portal (tests/rigs/kdesession.sh); the command's
#          program may use KWin's restricted window list and fake input
#   sway   headless sway with the wlr and GTK portal back-ends a sway user has
#          (tests/rigs/waylandsession.sh)
#   x11    Xvfb, openbox, trayer (tests/rigs/xsession.sh)
# The session is started once, before the command, and stopped by its PIDs after it.
# Usage: run-in-desktop.sh gnome|kde|sway|x11 COMMAND [ARGS...]
#   Exits with the command's status.
set -euo pipefail
rigs=$(dirname "$0")
desktop=${1:?usage: run-in-desktop.sh gnome|kde|sway|x11 COMMAND [ARGS...]}
shift
[ $# -gt 0 ] || { echo "run-in-desktop.sh: no command" >&2; exit 2; }
case $desktop in
gnome)
    # shellcheck source=tests/rigs/gnomesession.sh
    source "$rigs/gnomesession.sh"
    gnomesession_start --output 1920x1080
    ;;
kde)
    # shellcheck source=tests/rigs/kdesession.sh
    source "$rigs/kdesession.sh"
    kdesession_start --output 1920x1080 --trust "$1"
    ;;
sway)
    # shellcheck source=tests/rigs/waylandsession.sh
    source "$rigs/waylandsession.sh"
    waylandsession_start --output 1920x1080
    ;;
x11)
    # shellcheck source=tests/rigs/xsession.sh
    source "$rigs/xsession.sh"
    xsession_start --tray --screen 1920x1080
    ;;
*)
    echo "run-in-desktop.sh: no desktop '$desktop' (gnome, kde, sway, x11)" >&2
    exit 2
    ;;
esac
# In the background and tracked, so that a stopped run stops the command too.
"$@" &
session_track $!
status=0
wait $! || status=$?
exit "$status"
