#!/usr/bin/python3
"""The tray side of the desktop for end-to-end tests: a minimal
org.kde.StatusNotifierWatcher on the session bus, and readers for the items
that register with it and their com.canonical.dbusmenu menus.

  sni.py watch FILE [--no-host]
                      own the watcher name and append each registration to
                      FILE as "<bus name> <object path>" (run by start_watcher);
                      with --no-host the watcher says that no tray host has
                      registered with it
"""

import os
import subprocess
import sys
import time

import dbus

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"
PROPS_IFACE = "org.freedesktop.DBus.Properties"


def _serve(record_file, host=True):
    import dbus.mainloop.glib
    import dbus.service
    from gi.repository import GLib

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    class Watcher(dbus.service.Object):
        def __init__(self):
            super().__init__(bus, "/StatusNotifierWatcher")
            self.items = []

        @dbus.service.method(WATCHER_NAME, in_signature="s", out_signature="", sender_keyword="sender")
        def RegisterStatusNotifierItem(self, service, sender=None):
            # Items register either a bus name or an object path of their own connection.
            if service.startswith("/"):
                entry = f"{sender} {service}"
            else:
                entry = f"{service} /StatusNotifierItem"
            self.items.append(entry)
            with open(record_file, "a") as f:
                f.write(entry + "\n")
            self.StatusNotifierItemRegistered(entry)

        @dbus.service.method(WATCHER_NAME, in_signature="s", out_signature="")
        def RegisterStatusNotifierHost(self, service):
            pass

        @dbus.service.signal(WATCHER_NAME, signature="s")
        def StatusNotifierItemRegistered(self, service):
            pass

        @dbus.service.method(PROPS_IFACE, in_signature="ss", out_signature="v")
        def Get(self, interface, name):
            return self.GetAll(interface)[name]

        @dbus.service.method(PROPS_IFACE, in_signature="s", out_signature="a{sv}")
        def GetAll(self, interface):
            return {
                "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": dbus.Boolean(host),
                "ProtocolVersion": dbus.Int32(0),
            }

    watcher = Watcher()  # noqa: F841 - exported while the loop runs
    bus.request_name(WATCHER_NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    with open(record_file + ".ready", "w"):
        pass
    GLib.MainLoop().run()


class Watcher:
    """The watcher process and what has registered with it."""

    def __init__(self, record_file, host=True):
        self.record_file = record_file
        open(record_file, "w").close()
        if os.path.exists(record_file + ".ready"):
            os.remove(record_file + ".ready")  # a watcher that ran before on this file
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), "watch", record_file]
                                     + ([] if host else ["--no-host"]))
        deadline = time.monotonic() + 10
        while not os.path.exists(record_file + ".ready"):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the StatusNotifierWatcher did not start")
            time.sleep(0.05)

    def items(self):
        """[(bus name, object path)] in registration order."""
        with open(self.record_file) as f:
            return [tuple(line.split()) for line in f if line.strip()]

    def wait_item(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.items()
            if found:
                return found[0]
            time.sleep(0.1)
        return None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)


def start_watcher(record_file, host=True):
    return Watcher(record_file, host)


def bus():
    return dbus.SessionBus()


def item_properties(service, path):
    obj = bus().get_object(service, path)
    return {str(k): v for k, v in obj.GetAll(ITEM_IFACE, dbus_interface=PROPS_IFACE).items()}


def _plain(value):
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32, dbus.UInt64, dbus.Byte)):
        return int(value)
    if isinstance(value, dbus.String):
        return str(value)
    if isinstance(value, (dbus.Array, list)):
        return [_plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): _plain(v) for k, v in value.items()}
    return value


def menu_layout(service, menu_path):
    """The root's children: [{"id": int, "props": {...}, "children": [...]}]."""
    menu = bus().get_object(service, menu_path)
    _revision, root = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU_IFACE)

    def node(entry):
        item_id, props, children = entry
        return {"id": int(item_id), "props": _plain(props), "children": [node(c) for c in children]}

    return node(root)["children"]


def click(service, menu_path, item_id):
    menu = bus().get_object(service, menu_path)
    menu.Event(dbus.Int32(item_id), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
               dbus_interface=MENU_IFACE)


if __name__ == "__main__":
    if len(sys.argv) in (3, 4) and sys.argv[1] == "watch" and sys.argv[3:] in ([], ["--no-host"]):
        _serve(sys.argv[2], host=len(sys.argv) == 3)
    else:
        print(__doc__)
        sys.exit(2)
