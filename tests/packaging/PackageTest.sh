#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Builds the Debian package from the build under test, checks it with lintian, installs it with
# apt-get as a user would, runs the installed program on a private X session (open an image, copy
# it, take a capture through the helper in libexec, read the manual page), then purges it and
# checks that nothing it installed is left. The purge also runs when a check fails.
# Needs root and every dependency already installed (scripts/deps test): it installs nothing else.
# Usage: PackageTest.sh <build dir>      Exit status 77 (skipped) when it cannot run here.
set -euo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
skip() {
    echo "SKIP: $*"
    exit 77
}

[ "$(id -u)" = 0 ] || skip "installing a package needs root"
if ! command -v apt-get >/dev/null || ! command -v cpack >/dev/null; then skip "no apt-get or cpack"; fi
# A Pixelmarque installed on this machine is somebody's: never replaced, never purged.
if dpkg-query -W -f='${Status}' pixelmarque 2>/dev/null | grep -q 'ok installed'; then
    skip "a pixelmarque package is installed already"
fi
export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -o DPkg::Lock::Timeout=300 "$@"; }

work=$(mktemp -d)
chmod 755 "$work" # apt reads the package as its own unprivileged user
installed=0
cleanup() {
    # Stop the purge from running twice; it must leave the machine as it was.
    if [ "$installed" = 1 ]; then
        installed=0
        apt_get purge -y -qq pixelmarque >/dev/null 2>&1 || echo "could not purge pixelmarque" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/pixelmarque_*.deb)
if [ ${#debs[@]} != 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single package: $(ls "$work")"; fi
deb=${debs[0]}

if command -v lintian >/dev/null; then
    report=$(lintian --fail-on error,warning --suppress-tags hardening-no-fortify-functions "$deb" 2>&1) ||
        fail "lintian: $report"
else
    echo "lintian is not installed: the package is not checked by it" >&2
fi
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* ]] || fail "the libraries the programs link are not in Depends: $depends"

# Everything the package needs must be here already: the test adds nothing else to the machine.
extra=$(apt_get install -s "$deb" 2>&1 | awk '$1 == "Inst" && $2 != "pixelmarque" { printf "%s ", $2 }')
[ -z "$extra" ] || fail "installing the package would also install: $extra(run scripts/deps test)"

installed=1
apt_get install -y -qq "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install: $(cat "$work/apt.log")"
mapfile -t owned < <(dpkg -L pixelmarque)

[ -x /usr/bin/pixelmarque ] || fail "no /usr/bin/pixelmarque"
[ -x /usr/libexec/pixelmarque/pixelmarque-screencapture ] || fail "no helper in /usr/libexec/pixelmarque"
[ ! -e /usr/bin/pixelmarque-screencapture ] || fail "the helper is on the PATH"
version=$(dpkg-deb -f "$deb" Version)
[ "$(cd / && pixelmarque --version)" = "pixelmarque $version" ] || fail "--version is not $version"
# The Debian changelog is written by hand: its newest entry must be the version being packed.
changelog=$(zcat /usr/share/doc/pixelmarque/changelog.gz | sed -n 1p)
[[ $changelog == "pixelmarque ($version) "* ]] || fail "the Debian changelog starts with '$changelog', not $version"
# Minimal container images tell dpkg to leave out every manual page.
if grep -qs '^path-exclude=\?/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
    echo "dpkg leaves out manual pages on this machine: they are not checked" >&2
else
    for page in pixelmarque pixelmarque-screencapture; do
        [ "$(man -w "$page" 2>/dev/null)" = "/usr/share/man/man1/$page.1.gz" ] || fail "man finds no page $page"
        MANWIDTH=80 man "$page" 2>/dev/null | grep 'CODE DE RETOUR' >/dev/null ||
            fail "man $page shows no exit codes"
    done
fi

# The desktop's own database, updated by the package's triggers, offers it for images.
gio mime image/png 2>/dev/null | grep -x "[[:space:]]*org.pixelmarque.Pixelmarque.Open.desktop" >/dev/null ||
    fail "the installed opener is not offered for image/png"

# The installed program on a private X session, run from elsewhere than the build tree.
(
    cd "$work"
    app=/usr/bin/pixelmarque
    # shellcheck source=tests/rigs/app-rig.sh
    source "$here/../rigs/app-rig.sh"
    [ "$tool" = /usr/libexec/pixelmarque/pixelmarque-screencapture ] || fail "the rig found the tool at $tool"
    xsession_start --tray --screen 1280x800
    convert -size 320x200 gradient:'#204080-#f0c030' PNG24:"$XSESSION_DIR/picture.png"
    app_start open "$XSESSION_DIR/picture.png"
    editor=$(new_window 30 "") || fail "no editor window: $(cat "$XSESSION_DIR/app.err")"
    xdotool windowactivate --sync "$editor"
    copy_editor_image "$editor" "$XSESSION_DIR/copied.png" "copy of the opened image"
    difference=$(compare -metric AE "$XSESSION_DIR/picture.png" "$XSESSION_DIR/copied.png" null: 2>&1) ||
        fail "the copied image differs from the opened one in $difference pixels"

    # The capture runs the helper from libexec; its editor holds the whole screen.
    before=$(app_windows)
    "$app" capture screen || fail "pixelmarque capture screen failed"
    capture=$(new_window 30 "$before") || fail "no editor after a capture: $(cat "$XSESSION_DIR/app.err")"
    xdotool windowactivate --sync "$capture"
    copy_editor_image "$capture" "$XSESSION_DIR/capture.png" "copy of the capture"
    size=$(identify -format '%wx%h' "$XSESSION_DIR/capture.png")
    [ "$size" = 1280x800 ] || fail "the capture is $size, not the 1280x800 screen"
) || fail "the installed program did not work"

installed=0
apt_get purge -y -qq pixelmarque >"$work/apt.log" 2>&1 || fail "apt-get purge: $(cat "$work/apt.log")"
left=()
for path in "${owned[@]}"; do
    [ "$path" = /. ] && continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        # A folder stays only while another package owns it too.
        dpkg -S "$path" >/dev/null 2>&1 || left+=("$path")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done
[ ${#left[@]} = 0 ] || fail "left after the purge: ${left[*]}"
echo "package: lintian-clean, installed, ran, purged without a trace (${#owned[@]} paths)"
