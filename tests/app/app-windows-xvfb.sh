#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# The app's windows as a person sees them, on a private X session (Xvfb, openbox, a session bus,
# trayer with a black panel), read back with xdotool, xprop, xclip, ImageMagick and the X server's
# own record of the cursor (XFixes, through Python's ctypes):
#
#   - `open notes.txt missing.png good.png` opens one editor and one alert, at least 420 px wide,
#     whose selectable text names both bad files with their reasons;
#   - the editor and the alert carry the app's icon (_NET_WM_ICON), not Qt's generic one;
#   - a second editor opens a title bar's height right and down from the first;
#   - opening an 8000 x 8000 PNG shows the busy cursor over our windows before its editor
#     shows, the normal one after; so does the first blur of that image;
#   - the tray icon stands out on the black panel.
#
# Usage: app-windows-xvfb.sh <path to pixelmarque> <path to SvgToPng> <packaged icon.svg>
# On failure a screenshot of the screen is left in the current folder.
set -euo pipefail
app=$(realpath "$1")
svg_to_png=$(realpath "$2")
packaged_icon=$(realpath "$3")
# shellcheck source=tests/rigs/app-rig.sh
source "$(dirname "$0")/../rigs/app-rig.sh"

# The cursor theme's busy cursor is animated, and the frames of an animation carry no name: the
# test asks libXcursor for still cursors, which keep theirs. The app's code is the same either way.
export XCURSOR_ANIM=0

# Writes an 8000 x 8000 RGB PNG (about 5 MB) to $1: a pattern that varies along each row.
large_png() {
    python3 - "$1" <<'EOF'
import struct, sys, zlib
w = h = 8000
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
row = bytes((x * 7 + (x // 97) * 31) & 255 for x in range(3 * w)) * 2
z = zlib.compressobj(1)
parts = [z.compress(b"\0" + row[(y * 3) % (3 * w):][:3 * w]) for y in range(h)]
parts.append(z.flush())
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", b"".join(parts)) + chunk(b"IEND", b""))
EOF
}

# Writes the largest image of a window's _NET_WM_ICON to $2 as a PNG and prints its "WxH";
# fails when the window has no icon.
window_icon() {
    xprop -id "$1" -notype 32c _NET_WM_ICON | python3 -c '
import re, struct, sys, zlib
text = sys.stdin.read()
if "=" not in text:
    sys.exit(1)
numbers = [int(n, 0) for n in re.findall(r"0x[0-9a-fA-F]+|\d+", text.split("=", 1)[1])]
images, i = [], 0
while i + 2 <= len(numbers):
    w, h = numbers[i], numbers[i + 1]
    images.append((w, h, numbers[i + 2:i + 2 + w * h]))
    i += 2 + w * h
w, h, argb = max(images, key=lambda image: image[0] * image[1])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"".join(struct.pack("BBBB", p >> 16 & 255, p >> 8 & 255, p & 255, p >> 24 & 255)
                                  for p in argb[y * w:(y + 1) * w]) for y in range(h))
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
print("%dx%d" % (w, h))
' "$2"
}

# Checks that a window's icon is the app's: 128 x 128 at the largest, and within a few pixels of
# the packaged icon drawn at that size.
check_icon() {
    local window=$1 what=$2 size differing
    size=$(window_icon "$window" "$XSESSION_DIR/icon-$window.png") ||
        fail "the $what has no _NET_WM_ICON"
    [ "$size" = 128x128 ] || fail "the $what's largest icon is $size, not the app's 128x128"
    "$svg_to_png" "$packaged_icon" 128 "$XSESSION_DIR/packaged.png" ||
        fail "could not draw the packaged icon"
    differing=$(compare -metric AE -fuzz 6% "$XSESSION_DIR/icon-$window.png" \
        "$XSESSION_DIR/packaged.png" null: 2>&1) || true
    [ "${differing%%.*}" -le 160 ] 2>/dev/null ||
        fail "the $what's icon is not the app's: $differing of 16384 pixels differ"
}

# Follows the cursor the X server shows, by the name its theme gave it, writing each change as a
# line of $1 until stopped.
watch_cursor() {
    python3 -c '
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xfixes = ctypes.CDLL("libXfixes.so.3")
class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.c_void_p), ("atom", ctypes.c_ulong),
                ("name", ctypes.c_char_p)]
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFree.argtypes = [ctypes.c_void_p]
xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
event, error = ctypes.c_int(), ctypes.c_int()
if not display or not xfixes.XFixesQueryExtension(display, ctypes.byref(event), ctypes.byref(error)):
    sys.exit("no XFixes")
last = None
with open(sys.argv[1], "w") as out:
    while True:
        image = xfixes.XFixesGetCursorImage(display)
        name = (image.contents.name or b"").decode() or "(unnamed)"
        x11.XFree(image)
        if name != last:
            out.write(name + "\n")
            out.flush()
            last = name
        time.sleep(0.005)
' "$1" &
    session_track $!
    session_wait_until 10 test -s "$1" || fail "could not follow the cursor"
}

is_busy() { grep -qxE 'wait|watch' <<<"$1"; }
# The cursor names seen after the first $2 lines of $1.
seen_since() { tail -n +"$(($2 + 1))" "$1"; }
cursor_now() { tail -n 1 "$1"; }
cursor_normal() { ! is_busy "$(cursor_now "$1")"; }

# "x y" of a window.
position() { geometry "$1" | cut -d' ' -f1-2; }

launch() { "$app" "$@" >"$XSESSION_DIR/launch.out" 2>"$XSESSION_DIR/launch.err" || true; }

# One launch, two bad files and a good one: one editor, one alert naming both.
check_load_failures() {
    local first second alert editor
    app_start open notes.txt missing.png good.png
    first=$(new_window 30 "") || fail "nothing showed: $(cat "$XSESSION_DIR/app.err")"
    second=$(new_window 30 "$first") || fail "only one window showed: no editor or no alert"
    sleep 1
    [ "$(app_windows | wc -l)" = 2 ] || fail "more than one editor and one alert: $(app_windows)"
    local w1 w2
    read -r _ _ w1 _ < <(geometry "$first")
    read -r _ _ w2 _ < <(geometry "$second")
    if [ "$w1" -lt "$w2" ]; then alert=$first editor=$second; else alert=$second editor=$first; fi
    read -r _ _ alert_width _ < <(geometry "$alert")
    [ "$alert_width" -ge 420 ] || fail "the alert is $alert_width px wide, too narrow for its title"
    check_icon "$alert" alert

    # The text as the user can copy it: Tab to the message, select all, copy.
    xdotool windowactivate --sync "$alert"
    xdotool key Tab ctrl+a ctrl+c
    session_wait_until 10 sh -c 'xclip -selection clipboard -t UTF8_STRING -o | grep -q .' ||
        fail "nothing was copied from the alert"
    # A copy of a label turns its no-break spaces into plain ones.
    local text expected
    text=$(xclip -selection clipboard -t UTF8_STRING -o)
    expected="Impossible de lire l'image.
« notes.txt » : ce n'est pas une image.
« missing.png » : fichier ou dossier introuvable."
    [ "$text" = "$expected" ] || fail "the alert says: $text"
    xdotool key Escape
    session_wait_until 20 window_gone "$alert" || fail "the alert did not close with Escape"
}

# Another editor, handed over by a second launch: a step right and down from the first.
check_cascade() {
    local first=$1 before second x1 y1 x2 y2
    read -r x1 y1 < <(settled position "$first") || fail "the first editor does not settle"
    before=$(app_windows)
    launch open good.png
    second=$(new_window 30 "$before") || fail "the second launch showed no editor"
    read -r x2 y2 < <(settled position "$second") || fail "the second editor does not settle"
    local dx=$((x2 - x1)) dy=$((y2 - y1))
    if [ "$dx" != "$dy" ] || [ "$dx" -lt 28 ] || [ "$dx" -gt 60 ]; then
        fail "the second editor is ($dx, $dy) from the first, not a title bar right and down"
    fi
    cascade_step=$dx
    newest=$second
}

# The pointer over the newest editor while a large image opens: busy from before its editor
# shows until after.
check_busy_cursor() {
    local over=$1 x y w h before big
    read -r x y w h < <(geometry "$over")
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
    local log="$XSESSION_DIR/cursor.log"
    watch_cursor "$log"
    session_wait_until 10 cursor_normal "$log" || fail "busy before anything was asked"
    before=$(app_windows)
    launch open large.png
    big=$(new_window 60 "$before") || fail "no editor for the 8000 x 8000 image"
    is_busy "$(cat "$log")" || fail "no busy cursor while the large image opened: $(cat "$log")"
    session_wait_until 20 cursor_normal "$log" || fail "the busy cursor stayed after the editor"

    # The first blur of the large image, made when a highlight is first dragged.
    local lines
    read -r x y w h < <(geometry "$big")
    lines=$(wc -l <"$log")
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) mousedown 1 \
        mousemove $((x + w / 2 + 20)) $((y + h / 2 + 20)) mousemove $((x + w / 2 + 60)) $((y + h / 2 + 40))
    session_wait_until 30 sh -c "tail -n +$((lines + 1)) '$log' | grep -qxE 'wait|watch'" ||
        fail "no busy cursor during the first blur: $(seen_since "$log" "$lines")"
    session_wait_until 30 cursor_normal "$log" || fail "the busy cursor stayed after the blur"
    xdotool mouseup 1
}

# The tray icon's own window, inside trayer's black panel, has bright pixels of its own.
check_tray_on_black() {
    local px py pw ph
    read -r px py pw ph < <(geometry "$(xdotool search --onlyvisible --classname '^panel$')")
    tray_icon >/dev/null || fail "no icon of the app in the tray"
    import -window root -crop "${pw}x${ph}+${px}+${py}" +repage "$XSESSION_DIR/tray.png"
    local bright
    bright=$(convert "$XSESSION_DIR/tray.png" -colorspace Gray -threshold 50% \
        -format '%[fx:round(mean*w*h)]' info:)
    [ "$bright" -ge 40 ] || fail "the tray icon barely shows on the black panel: $bright bright pixels"
    tray_bright=$bright
}

xsession_start --tray-tint 0x000000
cd "$XSESSION_DIR"
echo "pas une image" >notes.txt
convert -size 400x300 xc:white -units PixelsPerInch -density 72 PNG24:good.png
large_png large.png

check_load_failures
editor=$(app_windows)
check_icon "$editor" editor
check_tray_on_black
check_cascade "$editor"
check_busy_cursor "$newest"
echo "one alert ($alert_width px wide) named both bad" \
    "files; editor and alert carry the app's icon; the second editor opened $cascade_step px" \
    "right and down; busy cursor while the 8000 x 8000 image opened and at its first blur;" \
    "the tray icon shows $tray_bright bright pixels on the black panel"
