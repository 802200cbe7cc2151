#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
"""Drives the GNOME Shell of tests/rigs/gnomesession.sh on its session bus.

  gnomeshell.py keys COMBO...   presses each combination in turn, e.g. ctrl+shift+1 escape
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


def press(combos):
    remote = "org.gnome.Mutter.RemoteDesktop"
    session = call(remote, "/org/gnome/Mutter/RemoteDesktop", remote, "CreateSession",
                   None, "(o)").unpack()[0]
    interface = remote + ".Session"

    def key(sym, down):
        call(remote, session, interface, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (sym, down)))

    call(remote, session, interface, "Start")
    try:
        # The first event of a new virtual keyboard is lost: a Shift tap goes first.
        key(KEYSYMS["shift"], True)
        key(KEYSYMS["shift"], False)
        time.sleep(0.3)
        for combo in combos:
            syms = [keysym(part) for part in combo.split("+")]
            for sym in syms:
                key(sym, True)
                time.sleep(0.02)
            for sym in reversed(syms):
                key(sym, False)
                time.sleep(0.02)
            time.sleep(0.1)
        # Stopping the session at once could drop the last release.
        time.sleep(0.2)
    finally:
        call(remote, session, interface, "Stop")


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
    if len(sys.argv) >= 3 and sys.argv[1] == "keys":
        press(sys.argv[2:])
    elif sys.argv[1:] == ["windows"]:
        windows()
    elif len(sys.argv) == 3 and sys.argv[1] == "focus":
        focus(sys.argv[2])
    else:
        sys.exit(__doc__)


main()
