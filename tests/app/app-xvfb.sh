#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Drives the real pixelmarque as a person would, on a private X session (Xvfb, openbox, a
# session bus and, in the tray mode, trayer as the tray), with xdotool for the mouse and the
# keyboard and xclip for the clipboard; ImageMagick makes the fixtures and reads the results.
#
#   tray:    open an image, highlight, label, copy, the editor closing by itself, later
#            launches handing over, a bad file's alert, an unknown command; Ctrl+Q while a
#            label is being typed, and "Quitter Pixelmarque" in the tray menu.
#   no-tray: without a tray host, a plain start shows the small stand-in window.
#
# Usage: app-xvfb.sh <path to pixelmarque> tray|no-tray
# On failure a screenshot of the screen is left in the current folder.
set -euo pipefail
app=$(realpath "$1")
mode=$2
# shellcheck source=tests/rigs/app-rig.sh
source "$(dirname "$0")/../rigs/app-rig.sh"

# Runs the app once more in the foreground; sets `status`, `took` (ms) and `stderr`.
launch() {
    local start=$EPOCHREALTIME
    status=0
    "$app" "$@" >"$XSESSION_DIR/launch.out" 2>"$XSESSION_DIR/launch.err" || status=$?
    took=$(((${EPOCHREALTIME/./} - ${start/./}) / 1000))
    stderr=$(cat "$XSESSION_DIR/launch.err")
}

# Prints "x y" of the top-left pixel of the white w x h image on the screen.
find_image() {
    local w=$1 h=$2 shot="$XSESSION_DIR/screen.png"
    import -window root "$shot"
    # The white areas of the screen, each with its bounding box "WxH+X+Y"; the image's may be
    # one pixel taller where the canvas rounds its rectangle out to whole points.
    convert "$shot" -fill black +opaque white -define connected-components:verbose=true \
        -connected-components 4 null: |
        awk -v w="$w" -v h="$h" '$NF == "srgb(255,255,255)" {
            split($2, g, /[x+]/)
            if (g[1] >= w && g[1] <= w + 1 && g[2] >= h && g[2] <= h + 1) { print g[3], g[4]; exit }
        }'
}

# The bounding box "WxH+X+Y" of the pixels whose red, green and blue each pass a test such as
# ">80" (above 80 %) or "<40" (at most 40 %); 0x0+... when there are none.
color_box() {
    local file=$1 args=() channel test
    shift
    for channel in R G B; do
        test=$1
        shift
        args+=('(' -clone 0 -channel "$channel" -separate +channel -threshold "${test:1}%")
        [ "${test:0:1}" = '>' ] || args+=(-negate)
        args+=(')')
    done
    convert "$file" "${args[@]}" -delete 0 -evaluate-sequence min -format '%@' info: 2>/dev/null
}

# Checks that a bounding box lies within `tolerance` pixels of the expected one.
check_box() {
    local what=$1 got=$2 want=$3 tolerance=$4
    local -a g w
    IFS='x+' read -r -a g <<<"$got"
    IFS='x+' read -r -a w <<<"$want"
    local i
    for i in 0 1 2 3; do
        local d=$((g[i] - w[i]))
        [ "${d#-}" -le "$tolerance" ] || fail "$what: expected about $want, found $got"
    done
}

make_fixtures() {
    cd "$XSESSION_DIR"
    convert -size 400x300 xc:white -units PixelsPerInch -density 72 PNG24:white.png
    echo "pas une image" >note.txt
    : >empty.txt
    # Sparse: larger than memory, yet nothing on the disk.
    truncate -s 100G huge.png
}


# Highlights a band, adds a label, copies; checks the clipboard's image and that the editor
# closes by itself.
annotate_and_copy() {
    local editor=$1 x y
    xdotool windowactivate --sync "$editor"
    read -r x y < <(settled find_image 400 300) || true
    [ -n "${x:-}" ] || fail "the 400x300 image is not on the screen"

    # Drag from image pixel (60, 50) to (260, 110), in steps as a hand does.
    xdotool mousemove $((x + 60)) $((y + 50)) mousedown 1 \
        mousemove $((x + 160)) $((y + 80)) mousemove $((x + 260)) $((y + 110)) \
        mouseup 1
    xdotool key t
    xdotool mousemove $((x + 80)) $((y + 200)) click 1
    xdotool type --delay 20 'Rig OK'
    xdotool key Return
    # Timed from before the key is sent: the copy cannot come earlier, however busy the machine.
    local copied=$EPOCHREALTIME
    xdotool key ctrl+c
    session_wait_until 20 clipboard_has_png || fail "no image/png on the clipboard after Ctrl+C"

    # The editor closes by itself about 0.55 s after the copy, not at once.
    session_wait_until 20 window_gone "$editor" || fail "the editor did not close after the copy"
    local closed=$(((${EPOCHREALTIME/./} - ${copied/./}) / 1000))
    [ "$closed" -ge 500 ] || fail "the editor closed $closed ms after the copy, before about 550 ms"

    local copy="$XSESSION_DIR/copy.png"
    xclip -selection clipboard -t image/png -o >"$copy"
    # Left beside a failure's screenshot, which shows nothing of the closed editor.
    cp "$copy" "$XSESSION_ARTIFACTS/last-copy-$$.png"
    local size
    size=$(identify -format '%wx%h' "$copy")
    [ "$size" = 400x300 ] || fail "the copy is $size, not 400x300"
    check_box "the yellow highlight" "$(color_box "$copy" '>80' '>70' '<50')" 200x60+60+50 2
    # The label is red (the first colour) with a white halo, starting where it was clicked.
    local label
    label=$(color_box "$copy" '>80' '<40' '<40')
    [ "${label%%x*}" != 0 ] || fail "no label pixels in the copy"
    local -a l
    IFS='x+' read -r -a l <<<"$label"
    if ! { [ "${l[0]}" -ge 30 ] && [ "${l[1]}" -ge 8 ] && [ "${l[2]}" -ge 70 ] &&
        [ "${l[2]}" -le 100 ] && [ "${l[3]}" -ge 160 ] && [ "${l[3]}" -le 215 ]; }; then
        fail "the label's pixels span $label, not a short line starting near (80, 200)"
    fi
}

# Later launches hand their requests to the running app and end; sets `second_editor`.
check_later_launches() {
    local instance=$1
    local before
    before=$(app_windows)
    launch open "$XSESSION_DIR/white.png"
    [ "$status" = 0 ] || fail "a second 'open' exited with $status: $stderr"
    # A launch that finds nobody answering gives up after seconds: far more than a hand-over
    # takes, even on a busy machine.
    [ "$took" -le 4000 ] || fail "a second 'open' took $took ms to hand over"
    second_editor=$(new_window 30 "$before") || fail "the second 'open' showed no editor"
    # The launch has ended; the editor is the first process's.
    local owner
    owner=$(xdotool getwindowpid "$second_editor" 2>/dev/null) || true
    [ "$owner" = "$instance" ] || fail "the second editor belongs to process $owner, not to $instance"

    launch
    [ "$status" = 0 ] || fail "a plain start while running exited with $status: $stderr"

    # Each file that is no image: an error on standard error, and an alert in the running app
    # for whoever launched it from a desktop. The alert is modal: dismiss it before the next.
    local bad alert reason
    for bad in "note.txt:ce n'est pas une image" "empty.txt:ce n'est pas une image" \
        "huge.png:fichier trop grand"; do
        reason=${bad#*:} bad=${bad%%:*}
        before=$(app_windows)
        launch open "$XSESSION_DIR/$bad"
        [ "$status" = 1 ] || fail "'open $bad' exited with $status, not 1"
        [[ $stderr == *"$reason"* ]] || fail "'open $bad' did not say '$reason': $stderr"
        alert=$(new_window 30 "$before") || fail "no alert for $bad in the running app"
        xdotool windowactivate --sync "$alert" key Return
        session_wait_until 20 window_gone "$alert" || fail "the alert did not close with Return"
    done
    # No bad file touches the editor that was open meanwhile.
    kill -0 "$instance" 2>/dev/null || fail "the app ended while refusing the bad files"
    xdotool getwindowname "$second_editor" >/dev/null 2>&1 ||
        fail "the open editor is gone after the bad files"

    launch frobnicate
    [ "$status" = 2 ] || fail "'frobnicate' exited with $status, not 2"
    [ -n "$stderr" ] || fail "'frobnicate' printed nothing on standard error"
}

# Waits up to 10 s for the app to end, and checks that it ended well.
check_ended() {
    local pid=$1 how=$2
    session_wait_until 10 session_ended "$pid" || fail "the app still runs 10 s after $how"
    local code=0
    wait "$pid" || code=$?
    [ "$code" = 0 ] || fail "the app exited with $code after $how"
}

quit_with_ctrl_q() {
    xdotool windowactivate --sync "$2" key ctrl+q
    check_ended "$1" "$3"
}

# The app's shown windows of any kind and size: editors, alerts, menus, the tray icon.
all_app_windows() { xdotool search --onlyvisible --classname '^pixelmarque$' | sort; }
window_added() { comm -13 <(echo "$1") <(all_app_windows) | grep -q .; }

# Right-clicks the tray icon and picks the menu's last row, "Quitter Pixelmarque".
quit_from_tray_menu() {
    local pid=$1 icon before
    icon=$(tray_icon) || fail "no icon of the app in the tray"
    before=$(all_app_windows)
    xdotool mousemove --window "$icon" 11 11 click 3
    session_wait_until 20 window_added "$before" || fail "no menu at a right click on the icon"
    # The menu has the keyboard: Up from no selection lands on the last row.
    xdotool key Up Return
    check_ended "$pid" "'Quitter Pixelmarque' in the tray menu"
}

run_tray() {
    xsession_start --tray
    make_fixtures
    app_start open "$XSESSION_DIR/white.png"
    local instance=$app_pid
    local editor
    editor=$(new_window 30 "") || fail "no editor window: $(cat "$XSESSION_DIR/app.err")"
    # With a tray the icon goes there, and there is no stand-in window: the editor is the one
    # window shown.
    session_wait_until 20 tray_icon || fail "no icon of the app in the tray"
    [ "$(app_windows | wc -l)" = 1 ] || fail "more windows than the editor: $(app_windows)"
    annotate_and_copy "$editor"
    check_later_launches "$instance"

    # Ctrl+Q quits even while a label is being typed in an editor.
    xdotool windowactivate --sync "$second_editor" key t
    local x y
    read -r x y < <(settled find_image 400 300) || true
    [ -n "${x:-}" ] || fail "the second editor's image is not on the screen"
    xdotool mousemove $((x + 80)) $((y + 200)) click 1
    xdotool type --delay 20 'en cours'
    quit_with_ctrl_q "$instance" "$second_editor" "Ctrl+Q while typing a label"

    app_start
    instance=$app_pid
    session_wait_until 30 tray_icon || fail "no icon in the tray after a plain start"
    quit_from_tray_menu "$instance"
    echo "tray: editor annotated and copied (400x300 with highlight and label), closed by" \
        "itself; later launches handed over; bad files refused; unknown command; Ctrl+Q and" \
        "the tray menu quit"
}

run_no_tray() {
    xsession_start
    app_start
    local instance=$app_pid
    local window
    window=$(new_window 30 "") || fail "no stand-in window without a tray"
    local size
    size=$(xdotool getwindowgeometry "$window" | awk '$1 == "Geometry:" { print $2 }')
    if [ "${size%x*}" -gt 600 ] || [ "${size#*x}" -gt 600 ]; then
        fail "the stand-in window is $size, not small"
    fi
    quit_with_ctrl_q "$instance" "$window" "Ctrl+Q in the stand-in window"
    echo "no tray: the stand-in window ($size) shows; Ctrl+Q quits"
}

case $mode in
tray) run_tray ;;
no-tray) run_no_tray ;;
*) fail "unknown mode '$mode' (tray or no-tray)" ;;
esac
