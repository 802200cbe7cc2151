#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
"""Drives the GNOME Shell of tests/rigs/gnomesession.sh on its session bus.

  gnomeshell.py keyboard FIFO DONE
                                one virtual keyboard for the whole session: presses the
                                combinations of each line read from FIFO in turn (e.g.
                                "ctrl+shift+1 escape"), then appends a line to DONE; the
                                words pointer:X,Y (the pointer to that point of the screen),
                                press and release (the left button) drive its pointer
  gnomeshell.py windows         one line per window: id, client PID, focus (0/1), width, height,
                                title, separated by tabs
  gnomeshell.py focus ID        gives the window of that id the focus

Keys go through mutter's org.gnome.Mutter.RemoteDesktop, as a remote-desktop client's would:
real key events of a virtual keyboard, seen by the compositor's own key bindings. Windows are
read through org.gnome.Shell.Eval, which the rig's extension opens.
"""
import json
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

KEYSYMS = {
    "ctrl": 0xFFE3, "shift": 0xFFE1, "alt": 0xFFE9, "super": 0xFFEB,
    "escape": 0xFF1B, "return": 0xFF0D, "tab": 0xFF09, "space": 0x20,
}
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 10000, None)


def keysym(name):
    name = name.lower()
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1 and name.isascii() and name.isalnum():
        return ord(name)
    sys.exit(f"gnomeshell.py: unknown key {name}")


class Keyboard:
    """A virtual keyboard of mutter's, made once: the events of a new one are lost until the
    compositor has added the device, so a test that made one per press would lose presses."""

    REMOTE = "org.gnome.Mutter.RemoteDesktop"

    def __init__(self):
        self.session = call(self.REMOTE, "/org/gnome/Mutter/RemoteDesktop", self.REMOTE,
                            "CreateSession", None, "(o)").unpack()[0]
        call(self.REMOTE, self.session, self.REMOTE + ".Session", "Start")
        # Shift taps until the device is surely in place; a lost one changes nothing.
        for _ in range(3):
            self.key(KEYSYMS["shift"], True)
            self.key(KEYSYMS["shift"], False)
            time.sleep(0.3)

    def key(self, sym, down):
        call(self.REMOTE, self.session, self.REMOTE + ".Session", "NotifyKeyboardKeysym",
             GLib.Variant("(ub)", (sym, down)))

    def pointer_to(self, x, y):
        # Relative motions need no screen-cast stream: first far up-left, where the pointer
        # stops at the screen's corner, then to the point.
        call(self.REMOTE, self.session, self.REMOTE + ".Session", "NotifyPointerMotionRelative",
             GLib.Variant("(dd)", (-100000.0, -100000.0)))
        time.sleep(0.05)
        call(self.REMOTE, self.session, self.REMOTE + ".Session", "NotifyPointerMotionRelative",
             GLib.Variant("(dd)", (float(x), float(y))))
        time.sleep(0.1)

    def button(self, down):
        call(self.REMOTE, self.session, self.REMOTE + ".Session", "NotifyPointerButton",
             GLib.Variant("(ib)", (0x110, down)))  # BTN_LEFT
        time.sleep(0.1)

    def press(self, combos):
        for combo in combos:
            if combo.startswith("pointer:"):
                self.pointer_to(*(int(v) for v in combo[len("pointer:"):].split(",")))
                continue
            if combo in ("press", "release"):
                self.button(combo == "press")
                continue
            syms = [keysym(part) for part in combo.split("+")]
            for sym in syms:
                self.key(sym, True)
                time.sleep(0.02)
            for sym in reversed(syms):
                self.key(sym, False)
                time.sleep(0.02)
            time.sleep(0.1)


def keyboard(fifo, done):
    board = Keyboard()
    count = 0
    with open(fifo, encoding="utf-8") as commands:
        for line in commands:
            board.press(line.split())
            count += 1
            with open(done, "a", encoding="utf-8") as out:
                out.write(f"{count}\n")


def evaluate(code):
    ok, result = call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                      GLib.Variant("(s)", (code,)), "(bs)").unpack()
    if not ok:
        sys.exit(f"gnomeshell.py: Eval failed: {result}")
    return json.loads(result) if result else None


WINDOWS = "global.get_window_actors().map(a => a.meta_window)"


def windows():
    listed = evaluate(WINDOWS + ".map(w => [w.get_id(), w.get_pid(), w.has_focus(), "
                      "w.get_frame_rect().width, w.get_frame_rect().height, w.get_title() || ''])")
    for window_id, pid, focus, width, height, title in listed:
        print(f"{window_id}\t{pid}\t{int(focus)}\t{width}\t{height}\t{title}")


def focus(window_id):
    found = evaluate(f"(() => {{ const w = {WINDOWS}.find(w => w.get_id() == {int(window_id)});"
                     " if (!w) return false; w.activate(global.get_current_time()); return true; })()")
    if not found:
        sys.exit(f"gnomeshell.py: no window {window_id}")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "keyboard":
        keyboard(sys.argv[2], sys.argv[3])
    elif sys.argv[1:] == ["windows"]:
        windows()
    elif len(sys.argv) == 3 and sys.argv[1] == "focus":
        focus(sys.argv[2])
    else:
        sys.exit(__doc__)


main()
