"""A stand-in screensaver on the session bus, for tests and benchmarks."""

import threading

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

FREEDESKTOP = ("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver")
GNOME = ("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver")


INTERFACE_XML = """<node><interface name="{name}">
  <method name="GetActive"><arg type="b" direction="out"/></method>
  <signal name="ActiveChanged"><arg type="b"/></signal>
</interface></node>"""


class ScreenSaver:
    """Owns a screensaver's bus name, emits its ActiveChanged from it and
    answers GetActive. `active` is the state it starts in: one that is already
    running when it comes onto the bus announces nothing. Keep the object
    while it should own the name: the name goes with its connection, and a
    signal from a connection that does not own the name reaches no one who
    listens for that name. Calls are answered on a thread of its own, so the
    test needs no main loop."""

    def __init__(self, name, path, active=False):
        self.name, self.path, self.is_active = name, path, active
        self.bus = Gio.DBusConnection.new_for_address_sync(
            Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None),
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        info = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML.format(name=name)).interfaces[0]
        registered = threading.Event()

        def answer_calls():
            # Method calls are dispatched in the thread-default context of
            # the thread that registered the object.
            context = GLib.MainContext.new()
            context.push_thread_default()
            self.bus.register_object(path, info, self._called, None, None)
            registered.set()
            GLib.MainLoop.new(context, False).run()

        threading.Thread(target=answer_calls, daemon=True).start()
        registered.wait(10)
        # The name comes last: whoever sees it appear may ask at once.
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "RequestName", GLib.Variant("(su)", (name, 4)), None,
                                   Gio.DBusCallFlags.NONE, -1, None)
        if reply.unpack()[0] != 1:
            raise RuntimeError(f"could not own {name}")

    def _called(self, _bus, _sender, _path, _interface, method, _params, invocation):
        if method == "GetActive":
            invocation.return_value(GLib.Variant("(b)", (self.is_active,)))

    def active(self, value):
        self.is_active = value
        self.bus.emit_signal(None, self.path, self.name, "ActiveChanged", GLib.Variant("(b)", (value,)))
        self.bus.flush_sync(None)

    def quit(self):
        """Leaves the bus without a word, as a screensaver that crashes."""
        self.bus.close_sync(None)
