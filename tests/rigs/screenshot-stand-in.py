#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
"""A stand-in Screenshot portal for tests, for the answers no real desktop can be made to give.

It takes the portal's own bus name, org.freedesktop.portal.Desktop, and offers
org.freedesktop.portal.Screenshot at /org/freedesktop/portal/desktop. Each Screenshot call is
answered as the first line of the file named by the first argument says at that moment:
  refuse        the response 2 (the portal failed), at once
  silent        no answer at all, ever
  answer URI    the response 0 with URI as the picture
Each call appends "call SENDER" to the file named by the second argument, and a Close of its
request "close SENDER".
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"


def record(line):
    with open(sys.argv[2], "a", encoding="utf-8") as log:
        log.write(line + "\n")


class Request(dbus.service.Object):
    def __init__(self, connection, path, sender):
        super().__init__(connection, path)
        self.sender = sender

    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, code, results):
        pass

    @dbus.service.method("org.freedesktop.portal.Request", in_signature="", out_signature="",
                         sender_keyword="caller")
    def Close(self, caller):
        if caller == self.sender:
            record("close " + caller)
            self.remove_from_connection()


class Portal(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Screenshot", in_signature="sa{sv}",
                         out_signature="o", sender_keyword="sender")
    def Screenshot(self, parent, options, sender):
        with open(sys.argv[1], encoding="utf-8") as mode_file:
            mode = mode_file.readline().strip()
        record("call " + sender)
        token = str(options.get("handle_token", "t"))
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        request = Request(self.connection, path, sender)
        if mode == "refuse":
            answer = (2, {})
        elif mode.startswith("answer "):
            answer = (0, {"uri": mode.split(" ", 1)[1]})
        else:
            answer = None
        if answer:
            code, results = answer
            GLib.idle_add(lambda: request.Response(dbus.UInt32(code),
                                                   dbus.Dictionary(results, signature="sv"))
                          and False)
        return dbus.ObjectPath(path)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    Portal(bus, PATH)
    # Named last, so that a caller finds the object as soon as it sees the name.
    name = dbus.service.BusName(NAME, bus)
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
