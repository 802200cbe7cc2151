#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Installs the build into a scratch prefix and checks what a distribution would ship: every file
# lands where desktops look for it, the desktop's own validators accept the installed entry and
# metainfo, the files agree with each other, and the installed programs start.
# Usage: InstallTest.sh <build dir> <project version> <has pixelmarque: 0|1> <has capture tool: 0|1>
set -euo pipefail
build=$1 version=$2 has_app=$3 has_capture=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.pixelmarque.Pixelmarque
desktop=$prefix/share/applications/$id.desktop
opener=$prefix/share/applications/$id.Open.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
for file in "$desktop" "$opener" "$metainfo" \
  "$prefix/share/icons/hicolor/scalable/apps/$id.svg" \
  "$prefix/share/icons/hicolor/symbolic/apps/$id-symbolic.svg"; do
  [ -f "$file" ] || fail "not installed: ${file#"$prefix"/}"
done

# Hints are left out: the entry names two main categories on purpose (Graphics and Utility).
report=$(desktop-file-validate --no-hints "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate complains: $report"
report=$(desktop-file-validate "$opener" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate complains about the opener: $report"
# validate-tree also checks that the metainfo's launchable names an installed desktop entry.
report=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) || fail "appstreamcli: $report"
report=$(appstreamcli validate-tree --no-net --strict "$prefix" 2>&1) || fail "appstreamcli: $report"

# desktopKey KEY: the value of KEY in the [Desktop Entry] group.
desktopKey() {
  awk -v key="$1" '/^\[/ { main = ($0 == "[Desktop Entry]") }
    main && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$desktop"
}
icon=$(desktopKey Icon)
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
  fail "the entry's icon '$icon' is not installed"
[ -f "$prefix/share/icons/hicolor/symbolic/apps/$icon-symbolic.svg" ] ||
  fail "the entry's icon '$icon' has no symbolic variant"

program=$(desktopKey Exec)
provided=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")
[ "$provided" = "$program" ] || fail "metainfo provides '$provided', the entry runs '$program'"
# Every action starts the same program as the entry itself.
while read -r exec_line; do
  [ "${exec_line%% *}" = "$program" ] || fail "an action runs '$exec_line', not $program"
done < <(grep '^Exec=' "$desktop" | cut -d= -f2-)

# File managers offer the opener for the images the app reads, never in the menus; it hands the
# chosen files to the app.
grep -qx 'NoDisplay=true' "$opener" || fail "the opener shows in the menus"
grep -qx "Exec=$(desktopKey Exec) open %F" "$opener" || fail "the opener does not run 'pixelmarque open %F'"
if [ "$has_app" = 1 ]; then
  update-desktop-database "$prefix/share/applications"
  for type in image/png image/jpeg image/gif image/bmp image/tiff image/webp; do
    # GLib lists an entry only when its program is on the PATH.
    PATH=$prefix/bin:$PATH XDG_DATA_HOME=$prefix/nowhere XDG_DATA_DIRS=$prefix/share:/usr/share \
      gio mime "$type" 2>/dev/null | grep -x "[[:space:]]*$id.Open.desktop" >/dev/null ||
      fail "the opener is not offered for $type"
  done
fi

released=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)
[ "$released" = "$version" ] || fail "the newest release in the metainfo is '$released', not $version"

if [ "$has_app" = 1 ]; then
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  # Run from elsewhere so that nothing of the build tree can stand in for what was installed.
  output=$(cd / && "$prefix/bin/$program" --version 2>&1) || fail "$program --version failed: $output"
  [[ $output == *"$version"* ]] || fail "$program --version printed '$output', not $version"
fi
if [ "$has_capture" = 1 ]; then
  # A helper, not a command: in the app's libexec folder, where it looks for it, never on the PATH.
  [ -x "$prefix/libexec/pixelmarque/pixelmarque-screencapture" ] ||
    fail "libexec/pixelmarque/pixelmarque-screencapture is not installed"
  [ ! -e "$prefix/bin/pixelmarque-screencapture" ] || fail "the capture tool is installed in bin/"
  # KWin finds the tool's entry by the path of the executable: its Exec= is that path alone.
  tool_entry=$prefix/share/applications/$id.ScreenCapture.desktop
  report=$(desktop-file-validate "$tool_entry" 2>&1) || fail "desktop-file-validate: $report"
  [ -z "$report" ] || fail "desktop-file-validate complains about the tool's entry: $report"
  grep -qx "Exec=$prefix/libexec/pixelmarque/pixelmarque-screencapture" "$tool_entry" ||
    fail "the tool's entry does not name the installed tool: $(grep '^Exec=' "$tool_entry")"
  grep -qx 'NoDisplay=true' "$tool_entry" || fail "the tool's entry shows in the menus"
  grep -qx 'X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2' "$tool_entry" ||
    fail "the tool's entry does not ask KWin for its screenshot service"
fi
echo "installed and valid: $(find "$prefix" -type f | wc -l) files"
