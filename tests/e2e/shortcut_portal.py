#!/usr/bin/python3
"""The desktop's side of the GlobalShortcuts portal for end-to-end tests:
Debian's xdg-desktop-portal frontend on the test session bus, with a small
backend implementing org.freedesktop.impl.portal.GlobalShortcuts that the
test steers.

  shortcut_portal.py backend DIR MODE TRIGGER
        serve the backend; MODE is how BindShortcuts answers: "bind" (binds
        every shortcut with TRIGGER as its trigger description), "refuse"
        (response 2) or "cancel" (response 1, the user dismissed the dialog).
        Each call is appended to DIR/calls.jsonl.

The test drives the backend through org.ixel.test.ShortcutPortal on
/org/ixel/test: Activate(id) and Deactivate(id) signal the shortcut for every
open session, CloseAll() ends the sessions from the desktop's side.
"""

import json
import os
import subprocess
import sys
import time

import dbus

BACKEND_NAME = "org.freedesktop.impl.portal.desktop.ixeltest"
DESKTOP = "ixeltest"
IMPL_IFACE = "org.freedesktop.impl.portal.GlobalShortcuts"
IMPL_SESSION_IFACE = "org.freedesktop.impl.portal.Session"
PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
PORTAL_IFACE = "org.freedesktop.portal.GlobalShortcuts"
CONTROL_IFACE = "org.ixel.test.ShortcutPortal"
CONTROL_PATH = "/org/ixel/test"
FRONTEND = "/usr/libexec/xdg-desktop-portal"


def _serve(folder, mode, trigger):
    import dbus.mainloop.glib
    import dbus.service
    from gi.repository import GLib

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    calls_file = os.path.join(folder, "calls.jsonl")

    def record(entry):
        with open(calls_file, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def plain(value):
        if isinstance(value, (dbus.Array, list)):
            return [plain(v) for v in value]
        if isinstance(value, (dbus.Struct, tuple)):
            return [plain(v) for v in value]
        if isinstance(value, dbus.Dictionary):
            return {str(k): plain(v) for k, v in value.items()}
        if isinstance(value, dbus.Boolean):
            return bool(value)
        if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64)):
            return int(value)
        return str(value)

    class Session(dbus.service.Object):
        def __init__(self, path, sessions):
            super().__init__(bus, path)
            self.path = path
            self.sessions = sessions
            self.bound = []

        @dbus.service.method(IMPL_SESSION_IFACE, in_signature="", out_signature="")
        def Close(self):
            record({"call": "Close", "session": self.path})
            self.end()

        @dbus.service.signal(IMPL_SESSION_IFACE, signature="")
        def Closed(self):
            pass

        def end(self):
            self.sessions.pop(self.path, None)
            self.remove_from_connection()

    class Backend(dbus.service.Object):
        def __init__(self):
            super().__init__(bus, PORTAL_PATH)
            self.sessions = {}

        @dbus.service.method(IMPL_IFACE, in_signature="oosa{sv}", out_signature="ua{sv}")
        def CreateSession(self, handle, session_handle, app_id, options):
            record({"call": "CreateSession", "handle": str(handle), "session": str(session_handle),
                    "app_id": str(app_id), "options": plain(options)})
            self.sessions[str(session_handle)] = Session(str(session_handle), self.sessions)
            return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

        @dbus.service.method(IMPL_IFACE, in_signature="ooa(sa{sv})sa{sv}", out_signature="ua{sv}")
        def BindShortcuts(self, handle, session_handle, shortcuts, parent_window, options):
            record({"call": "BindShortcuts", "handle": str(handle), "session": str(session_handle),
                    "shortcuts": plain(shortcuts), "parent_window": str(parent_window), "options": plain(options)})
            if mode != "bind":
                return dbus.UInt32(1 if mode == "cancel" else 2), dbus.Dictionary({}, signature="sv")
            bound = dbus.Array([], signature="(sa{sv})")
            for shortcut_id, props in shortcuts:
                bound.append(dbus.Struct((shortcut_id, dbus.Dictionary({
                    "description": props.get("description", ""),
                    "trigger_description": dbus.String(trigger),
                }, signature="sv"))))
            session = self.sessions.get(str(session_handle))
            if session:
                session.bound = [str(s[0]) for s in shortcuts]
            return dbus.UInt32(0), dbus.Dictionary({"shortcuts": bound}, signature="sv")

        @dbus.service.method(IMPL_IFACE, in_signature="oo", out_signature="ua{sv}")
        def ListShortcuts(self, handle, session_handle):
            return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

        @dbus.service.signal(IMPL_IFACE, signature="osta{sv}")
        def Activated(self, session_handle, shortcut_id, timestamp, options):
            pass

        @dbus.service.signal(IMPL_IFACE, signature="osta{sv}")
        def Deactivated(self, session_handle, shortcut_id, timestamp, options):
            pass

        @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
        def Get(self, interface, name):
            return self.GetAll(interface)[name]

        @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="s", out_signature="a{sv}")
        def GetAll(self, interface):
            return {"version": dbus.UInt32(1)}

    class Control(dbus.service.Object):
        """The test's controls, beside the backend."""

        def __init__(self, backend):
            super().__init__(bus, CONTROL_PATH)
            self.backend = backend

        def _signal_all(self, signal, shortcut_id):
            stamp = dbus.UInt64(int(time.monotonic() * 1000))
            sent = 0
            for path, session in list(self.backend.sessions.items()):
                if shortcut_id in session.bound:
                    signal(dbus.ObjectPath(path), shortcut_id, stamp, dbus.Dictionary({}, signature="sv"))
                    sent += 1
            return sent

        @dbus.service.method(CONTROL_IFACE, in_signature="s", out_signature="u")
        def Activate(self, shortcut_id):
            return self._signal_all(self.backend.Activated, shortcut_id)

        @dbus.service.method(CONTROL_IFACE, in_signature="s", out_signature="u")
        def Deactivate(self, shortcut_id):
            return self._signal_all(self.backend.Deactivated, shortcut_id)

        @dbus.service.method(CONTROL_IFACE, in_signature="", out_signature="u")
        def CloseAll(self):
            sessions = list(self.backend.sessions.values())
            for session in sessions:
                session.Closed()
                session.end()
            return len(sessions)

    control = Control(Backend())  # noqa: F841 - exported while the loop runs
    bus.request_name(BACKEND_NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    with open(os.path.join(folder, "backend.ready"), "w"):
        pass
    GLib.MainLoop().run()


def _wait(what, condition, proc, timeout=20):
    deadline = time.monotonic() + timeout
    while not condition():
        if proc.poll() is not None:
            raise RuntimeError(f"{what}: the process ended (status {proc.returncode})")
        if time.monotonic() > deadline:
            raise RuntimeError(f"{what}: timed out")
        time.sleep(0.05)


class Portal:
    """The frontend and the test backend, started in that order of need:
    the backend first, so the frontend finds it on the bus."""

    def __init__(self, folder, mode="bind", trigger="Ctrl+Shift+J", log=None):
        self.folder = folder
        os.makedirs(os.path.join(folder, "portals"), exist_ok=True)
        self.calls_file = os.path.join(folder, "calls.jsonl")
        open(self.calls_file, "w").close()
        with open(os.path.join(folder, "portals", "ixeltest.portal"), "w") as f:
            f.write(f"[portal]\nDBusName={BACKEND_NAME}\nInterfaces={IMPL_IFACE};\nUseIn={DESKTOP}\n")
        self.log = open(log or os.path.join(folder, "portal.log"), "ab")
        self.backend = subprocess.Popen([sys.executable, os.path.abspath(__file__), "backend", folder, mode, trigger],
                                        stdout=self.log, stderr=self.log)
        _wait("the test backend", lambda: os.path.exists(os.path.join(folder, "backend.ready")), self.backend)
        env = dict(os.environ, XDG_DESKTOP_PORTAL_DIR=os.path.join(folder, "portals"), XDG_CURRENT_DESKTOP=DESKTOP)
        self.frontend = subprocess.Popen([FRONTEND, "--replace", "--verbose"], env=env,
                                         stdout=self.log, stderr=self.log)
        _wait("the portal frontend", self._frontend_ready, self.frontend)

    @staticmethod
    def _frontend_ready():
        # A call before the frontend owns its name would have the bus start
        # the system's portal instead.
        bus = dbus.SessionBus()
        if not bus.name_has_owner(PORTAL_NAME):
            return False
        try:
            obj = bus.get_object(PORTAL_NAME, PORTAL_PATH, introspect=False)
            obj.Get(PORTAL_IFACE, "version", dbus_interface="org.freedesktop.DBus.Properties")
            return True
        except dbus.DBusException:
            return False

    def calls(self, name=None):
        with open(self.calls_file) as f:
            entries = [json.loads(line) for line in f if line.strip()]
        return [e for e in entries if name is None or e["call"] == name]

    def wait_call(self, name, count=1, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.calls(name)
            if len(found) >= count:
                return found[count - 1]
            time.sleep(0.1)
        return None

    def _control(self):
        obj = dbus.SessionBus().get_object(BACKEND_NAME, CONTROL_PATH, introspect=False)
        return dbus.Interface(obj, CONTROL_IFACE)

    def activate(self, shortcut_id):
        """Presses the shortcut: Activated then Deactivated, for every
        session that bound it; returns how many sessions got it."""
        sent = int(self._control().Activate(shortcut_id))
        self._control().Deactivate(shortcut_id)
        return sent

    def close_all(self):
        return int(self._control().CloseAll())

    def stop(self):
        for proc in (self.frontend, self.backend):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.log.close()


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "backend":
        _serve(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        print(__doc__)
        sys.exit(2)
