#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
"""A stand-in back-end of the FileChooser portal for tests.

It implements org.freedesktop.impl.portal.FileChooser under the bus name given as the first
argument, for the real xdg-desktop-portal front-end to call. Each SaveFile or OpenFile call is
recorded and held until the test answers it through org.pixelmarque.StandIn at
/org/pixelmarque/StandIn:
  Calls() -> s            every call so far, as JSON: method, parent_window, title, closed,
                          answered, and each option as {"signature": ..., "value": ...}
  Answer(u, as, s)        answers the oldest open call: the response code, the URIs and the name
                          of one of the call's filters as current_filter (none when empty)
The front-end's Close of a request (org.freedesktop.impl.portal.Request) is recorded too.
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IMPL = "org.freedesktop.impl.portal.FileChooser"
CONTROL = "org.pixelmarque.StandIn"


def signature(value):
    """The D-Bus signature of a value as dbus-python hands it over."""
    simple = [(dbus.Boolean, "b"), (dbus.Byte, "y"), (dbus.UInt32, "u"), (dbus.Int32, "i"),
              (dbus.UInt64, "t"), (dbus.Int64, "x"), (dbus.Double, "d"),
              (dbus.ObjectPath, "o"), (dbus.String, "s")]
    for kind, code in simple:
        if isinstance(value, kind):
            return code
    if isinstance(value, dbus.ByteArray):
        return "ay"
    if isinstance(value, dbus.Dictionary):
        return "a{%s}" % value.signature
    if isinstance(value, dbus.Array):
        return "a" + value.signature
    if isinstance(value, dbus.Struct):
        return "(" + "".join(signature(member) for member in value) + ")"
    return "?"


def plain(value):
    """The value in JSON terms: numbers, strings, lists and objects."""
    if isinstance(value, (dbus.Boolean,)):
        return bool(value)
    if isinstance(value, (dbus.Byte, dbus.UInt32, dbus.Int32, dbus.UInt64, dbus.Int64)):
        return int(value)
    if isinstance(value, dbus.Dictionary):
        return {str(key): plain(item) for key, item in value.items()}
    if isinstance(value, (dbus.Array, dbus.Struct)):
        return [plain(item) for item in value]
    return str(value)


class Call:
    def __init__(self, method, handle, parent, title, options, reply):
        self.method = method
        self.handle = handle
        self.parent = str(parent)
        self.title = str(title)
        self.options = options
        self.reply = reply
        self.closed = False
        self.answered = False

    def record(self):
        options = {str(key): {"signature": signature(value), "value": plain(value)}
                   for key, value in self.options.items()}
        return {"method": self.method, "parent_window": self.parent, "title": self.title,
                "options": options, "closed": self.closed, "answered": self.answered}


class Request(dbus.service.Object):
    def __init__(self, connection, call):
        super().__init__(connection, call.handle)
        self.call = call

    @dbus.service.method("org.freedesktop.impl.portal.Request", in_signature="",
                         out_signature="")
    def Close(self):
        self.call.closed = True
        if not self.call.answered:
            self.call.answered = True
            self.call.reply(dbus.UInt32(2), dbus.Dictionary({}, signature="sv"))
        self.remove_from_connection()


class StandIn(dbus.service.Object):
    def __init__(self, connection):
        super().__init__(connection, "/org/freedesktop/portal/desktop")
        self.connection_ = connection
        self.calls = []
        self.control = Control(connection, self)

    def held(self, method, handle, parent, title, options, reply):
        call = Call(method, handle, parent, title, options, reply)
        self.calls.append(call)
        Request(self.connection_, call)

    @dbus.service.method(IMPL, in_signature="osssa{sv}", out_signature="ua{sv}",
                         async_callbacks=("reply", "error"))
    def SaveFile(self, handle, app_id, parent, title, options, reply, error):
        self.held("SaveFile", handle, parent, title, options, reply)

    @dbus.service.method(IMPL, in_signature="osssa{sv}", out_signature="ua{sv}",
                         async_callbacks=("reply", "error"))
    def OpenFile(self, handle, app_id, parent, title, options, reply, error):
        self.held("OpenFile", handle, parent, title, options, reply)


class Control(dbus.service.Object):
    def __init__(self, connection, stand_in):
        super().__init__(connection, "/org/pixelmarque/StandIn")
        self.stand_in = stand_in

    @dbus.service.method(CONTROL, in_signature="", out_signature="s")
    def Calls(self):
        return json.dumps([call.record() for call in self.stand_in.calls])

    @dbus.service.method(CONTROL, in_signature="uass", out_signature="")
    def Answer(self, response, uris, filter_name):
        waiting = [call for call in self.stand_in.calls if not call.answered]
        if not waiting:
            raise dbus.exceptions.DBusException("no call waits for an answer")
        call = waiting[0]
        results = {}
        if uris:
            results["uris"] = dbus.Array(uris, signature="s")
        for offered in call.options.get("filters", []):
            if filter_name and offered[0] == filter_name:
                results["current_filter"] = offered
        call.answered = True
        call.reply(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    StandIn(bus)
    # Named last, so the front-end finds the objects as soon as it sees the name.
    name = dbus.service.BusName(sys.argv[1], bus)
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
