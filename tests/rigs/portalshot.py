#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
"""The desktop's own screenshot, taken through the Screenshot portal as any program outside a
sandbox takes one, on the session bus of the environment.

  portalshot.py OUT      takes a non-interactive screenshot and moves the portal's file to OUT;
                         exits 1 with the portal's response code when it answers otherwise
"""
import shutil
import sys
import urllib.parse

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    sender = bus.get_unique_name()[1:].replace(".", "_")
    token = "pmtest"
    request = f"/org/freedesktop/portal/desktop/request/{sender}/{token}"
    answer = {}
    loop = GLib.MainLoop()

    def responded(_bus, _sender, _path, _interface, _signal, parameters):
        answer["code"], answer["results"] = parameters.unpack()
        loop.quit()

    # Subscribed before the call, so that a quick answer is not missed.
    bus.signal_subscribe(PORTAL, "org.freedesktop.portal.Request", "Response", request, None,
                         Gio.DBusSignalFlags.NO_MATCH_RULE, responded)
    bus.call_sync(PORTAL, PATH, "org.freedesktop.portal.Screenshot", "Screenshot",
                  GLib.Variant("(sa{sv})", ("", {"handle_token": GLib.Variant("s", token),
                                                  "interactive": GLib.Variant("b", False)})),
                  GLib.VariantType("(o)"), Gio.DBusCallFlags.NONE, 30000, None)
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    if answer.get("code") != 0:
        sys.exit(f"portalshot.py: the portal answered {answer.get('code')}")
    uri = answer["results"]["uri"]
    shutil.move(urllib.parse.unquote(urllib.parse.urlparse(uri).path), sys.argv[1])


main()
