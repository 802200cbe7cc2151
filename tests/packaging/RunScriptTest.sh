#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Runs scripts/run in a scratch copy of the scripts folder, with stand-ins on the PATH for the
# package tools and cmake that record every call, so nothing is installed or built for real.
# Without a display it must stop with one line before touching anything; with one it must
# install, configure a release build, build it and start the app with the caller's arguments
# from the caller's folder.
# Usage: RunScriptTest.sh <source dir>
set -euo pipefail
source_dir=$1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/repo/scripts" "$scratch/bin" "$scratch/caller"
cp "$source_dir/scripts/run" "$source_dir/scripts/deps" "$scratch/repo/scripts/"
calls=$scratch/calls

# Every package counts as installed; the build writes an app that reports how it was started.
cat >"$scratch/bin/dpkg-query" <<STUB
#!/bin/sh
echo "dpkg-query" >>"$calls"
printf 'install ok installed'
STUB
cat >"$scratch/bin/cmake" <<STUB
#!/bin/sh
echo "cmake \$*" >>"$calls"
[ "\$1" = --build ] || exit 0
mkdir -p "\$2/bin"
printf '#!/bin/sh\necho "cwd=\$PWD"\nfor a in "\$@"; do echo "arg=\$a"; done\n' >"\$2/bin/pixelmarque"
chmod +x "\$2/bin/pixelmarque"
STUB
for tool in apt-get sudo ninja; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$calls" >"$scratch/bin/$tool"
done
chmod +x "$scratch/bin/"*

# runScript VAR=value...: runs the copy from the caller's folder with that display environment.
runScript() {
  rm -f "$calls"
  (cd "$scratch/caller" &&
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" PATH="$scratch/bin:$PATH" \
      ../repo/scripts/run open "a file.png" >"$scratch/out" 2>"$scratch/err")
}

for display in "" "DISPLAY=" "WAYLAND_DISPLAY="; do
  runScript $display && fail "no display ($display): scripts/run succeeded"
  [ ! -e "$calls" ] || fail "no display ($display): it ran $(tr '\n' ';' <"$calls") first"
  [ ! -s "$scratch/out" ] || fail "no display ($display): it printed $(cat "$scratch/out")"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "no display ($display): not one line: $(cat "$scratch/err")"
  grep -q DISPLAY "$scratch/err" || fail "no display ($display): the line does not say why"
done

for display in DISPLAY=:99 WAYLAND_DISPLAY=wayland-9; do
  runScript "$display" || fail "$display: scripts/run failed: $(cat "$scratch/err")"
  [ "$(head -n 1 "$calls")" = dpkg-query ] || fail "$display: packages not checked first"
  release=$scratch/repo/build/release
  grep -qx "cmake -S $scratch/repo -B $release -G Ninja -DCMAKE_BUILD_TYPE=Release.*" "$calls" ||
    fail "$display: no Ninja release configuration in build/release: $(cat "$calls")"
  grep -qx "cmake --build $release -j2" "$calls" || fail "$display: no build with -j2"
  printf 'cwd=%s\narg=open\narg=a file.png\n' "$scratch/caller" | diff - "$scratch/out" >&2 ||
    fail "$display: the app was not started from the caller's folder with its arguments"
  rm -rf "$release"
done
echo "scripts/run: stops without a display, builds and starts the app with one"
