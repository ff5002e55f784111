"""A stand-in screensaver on the session bus, for tests and benchmarks."""

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

FREEDESKTOP = ("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver")
GNOME = ("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver")


class ScreenSaver:
    """Owns a screensaver's bus name and emits its ActiveChanged from it.
    Keep the object while it should own the name: the name goes with its
    connection, and a signal from a connection that does not own the name
    reaches no one who listens for that name."""

    def __init__(self, name, path):
        self.name, self.path = name, path
        self.bus = Gio.DBusConnection.new_for_address_sync(
            Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None),
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "RequestName", GLib.Variant("(su)", (name, 4)), None,
                                   Gio.DBusCallFlags.NONE, -1, None)
        if reply.unpack()[0] != 1:
            raise RuntimeError(f"could not own {name}")

    def active(self, value):
        self.bus.emit_signal(None, self.path, self.name, "ActiveChanged", GLib.Variant("(b)", (value,)))
        self.bus.flush_sync(None)

    def quit(self):
        """Leaves the bus without a word, as a screensaver that crashes."""
        self.bus.close_sync(None)
