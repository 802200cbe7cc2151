# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# shellcheck shell=bash
# Process tracking for the private test sessions (tests/rigs/xsession.sh, tests/rigs/waylandsession.sh),
# which source it; their callers use these functions directly:
#
#   session_spawn LOG PROGRAM [ARGS...]     start in the background, tied to this shell
#   some-program & session_track $!         stop this PID at exit
#   session_wait_until SECONDS COMMAND...   poll until the command succeeds
#   session_new_line LIST KNOWN SECONDS     wait for a line LIST prints that KNOWN lacks
#   session_ended PID / session_stop_pid PID
#   session_children PID [EXECUTABLE]       the running children of a process we started
#   session_descendants PID EXECUTABLE      its descendants running EXECUTABLE
#   session_started_ms PID                  when a process started, read once
#   session_listen_ready FILE               a NOTIFY_SOCKET whose messages go to FILE
#   session_write_bus_config FILE ADDRESS [EXTRA]   a private bus's configuration
#   session_has_owner NAME                  the session bus has an owner for NAME
#   session_fail_with_logs FOLDER MESSAGE   fail, with the tails of FOLDER's logs
#
# A rig knows the processes it cares about: the PIDs it started and their children. It never
# walks every process of the machine, which on a busy machine takes seconds and finds strangers.
#
# Every tracked process is stopped by its PID when the shell exits, newest first, also on
# failure or INT/TERM; then the folder of session_make_home goes. The library owns the EXIT
# trap: a session library puts in session_on_exit_hook the name of the function its callers
# may define for their own clean-up, which then runs before any process is stopped.

session_pids=()
session_dir=""
session_on_exit_hook=""
# The script's own standard error, where a failure is told even from inside a check whose
# output is silenced (session_wait_until runs its command with both outputs discarded).
exec {session_stderr}>&2

# Records a PID to stop at exit.
session_track() {
    session_pids+=("$1")
}

# True once a process has ended: gone, or a zombie not yet reaped.
session_ended() {
    [ ! -e "/proc/$1" ] || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]
}

# Prints the PIDs of the live children of `parent`, or only of those running `executable` (a
# real path) when it is given. A child that has ended, or that has not yet exec'd the
# executable, is left out.
session_children() {
    local parent=$1 executable=${2:-} child
    for child in $(pgrep -P "$parent"); do
        if [ -n "$executable" ]; then
            [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = "$executable" ] || continue
        else
            session_ended "$child" && continue
        fi
        echo "$child"
    done
}

# Prints the PIDs of the live descendants of `parent` running `executable`: a program started
# through a shell, as popen does, is a grandchild.
session_descendants() {
    local parent=$1 executable=$2 child
    for child in $(pgrep -P "$parent"); do
        [ "$(readlink "/proc/$child/exe" 2>/dev/null)" != "$executable" ] || echo "$child"
        session_descendants "$child" "$executable"
    done
}

# Prints the milliseconds since boot at which a process started (the clock of /proc/uptime),
# from one read of its stat. Fails, printing nothing, when the process is gone: a vanished
# process is never read as a number.
session_started_ms() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$stat" ] || return 1
    # The command name, in parentheses, may hold spaces; the start time is the 20th field after it.
    local -a fields
    read -r -a fields <<<"${stat##*) }"
    [[ "${fields[19]:-}" =~ ^[0-9]+$ ]] || return 1
    echo $((fields[19] * 1000 / $(getconf CLK_TCK)))
}

# Milliseconds since boot, now, on the clock of session_started_ms.
session_uptime_ms() {
    awk '{ printf "%d", $1 * 1000 }' /proc/uptime
}

# Listens on a datagram socket beside `file` for the readiness messages of the systemd protocol
# (READY=1) and appends each to `file`, one a line; exports NOTIFY_SOCKET for the programs
# started after it. A program that says it is ready is ready, however busy the machine is.
session_listen_ready() {
    local file=$1 socket=$1.socket
    : >"$file"
    session_spawn "$file.log" python3 -c '
import socket, sys
listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
listener.bind(sys.argv[1])
while True:
    message = listener.recv(4096)
    with open(sys.argv[2], "ab") as out:
        out.write(message + b"\n")
' "$socket" "$file"
    session_wait_until 30 test -S "$socket" || return 1
    export NOTIFY_SOCKET=$socket
}

# Prints a failure and exits 1; with a folder, the tail of each of its logs comes after.
session_fail_with_logs() {
    local folder=$1 log
    shift
    echo "FAIL: $*" >&"$session_stderr"
    if [ -n "$folder" ]; then
        for log in "$folder"/*.log; do
            [ -s "$log" ] || continue
            echo "--- $(basename "$log")" >&"$session_stderr"
            tail -n 20 "$log" >&"$session_stderr"
        done
    fi
    exit 1
}

# Writes a bus configuration to `file`: a bus listening at the socket `address` that lets any
# client own any name, with `extra` (more configuration, such as where to find the services it
# may start) inside.
session_write_bus_config() {
    local file=$1 address=$2 extra=${3:-}
    cat >"$file" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$address</listen>
  <auth>EXTERNAL</auth>
  $extra
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
}

# True when the session bus has given `name` an owner.
session_has_owner() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

# Sends TERM to one PID, waits up to about two seconds, then sends KILL. Returns at once for a
# process that is already gone.
session_stop_pid() {
    local pid=$1
    kill "$pid" 2>/dev/null || return 0
    local _
    for _ in $(seq 40); do
        session_ended "$pid" && break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Runs a command until it succeeds or `seconds` have passed. Returns its last status.
session_wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# Waits up to `seconds` for a line that `list` (a command, run every 0.1 s) prints and `known`
# (lines) does not hold, and prints the first such line.
session_new_line() { # list known seconds
    local list=$1 known=$2 deadline=$((SECONDS + $3)) line
    while [ "$SECONDS" -le "$deadline" ]; do
        line=$(comm -13 <(echo "$known") <("$list") | sed -n 1p)
        [ -z "$line" ] || {
            echo "$line"
            return 0
        }
        sleep 0.1
    done
    return 1
}

session_cleanup() {
    local status=$?
    if [ -n "$session_on_exit_hook" ] && declare -F "$session_on_exit_hook" >/dev/null; then
        "$session_on_exit_hook" || true
    fi
    # Newest first: the programs under test before the servers they talk to.
    local i
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        session_stop_pid "${session_pids[i]}"
    done
    session_pids=()
    [ -z "$session_dir" ] || rm -rf "$session_dir"
    return "$status"
}
trap session_cleanup EXIT
# A signal still runs the clean-up: exit leads to the EXIT trap.
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts a background program that goes away with this shell even if the shell is killed
# outright (a CTest timeout), and records its PID.
session_spawn() {
    local log=$1
    shift
    setpriv --pdeathsig TERM -- "$@" >"$log" 2>&1 &
    session_track $!
}

# Creates a private folder under $TMPDIR named after `name`, removed at exit, with runtime and
# home folders inside; sets session_dir and points XDG_RUNTIME_DIR, HOME and the XDG folders
# there.
session_make_home() {
    session_dir=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXXXX")
    mkdir -m 0700 "$session_dir/runtime" "$session_dir/home"
    export XDG_RUNTIME_DIR="$session_dir/runtime"
    export HOME="$session_dir/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_DATA_HOME="$HOME/.local/share"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
}
