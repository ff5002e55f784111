#!/usr/bin/python3
"""The desktop's notification service for end-to-end tests: a minimal
org.freedesktop.Notifications on the session bus that records every Notify
call and can activate a notification as a user's click on it would.

  notifications.py serve FILE   own the name and append each Notify call to
                                FILE as a JSON line (run by start_service)
"""

import json
import os
import subprocess
import sys
import time

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
TEST_IFACE = "org.ixel.TestNotifications"


def _serve(record_file):
    import dbus
    import dbus.mainloop.glib
    import dbus.service
    from gi.repository import GLib

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    class Service(dbus.service.Object):
        def __init__(self):
            super().__init__(bus, PATH)
            self.next_id = 1

        @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
        def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
            nid = int(replaces_id) or self.next_id
            self.next_id = max(self.next_id, nid + 1)
            entry = {"id": nid, "app_name": str(app_name), "app_icon": str(app_icon), "summary": str(summary),
                     "body": str(body), "actions": [str(a) for a in actions],
                     "hints": {str(k): str(v) for k, v in hints.items()}}
            with open(record_file, "a") as f:
                f.write(json.dumps(entry) + "\n")
            return nid

        @dbus.service.method(NAME, in_signature="u", out_signature="")
        def CloseNotification(self, nid):
            self.NotificationClosed(nid, 3)

        @dbus.service.method(NAME, in_signature="", out_signature="as")
        def GetCapabilities(self):
            return ["actions", "body", "body-markup"]

        @dbus.service.method(NAME, in_signature="", out_signature="ssss")
        def GetServerInformation(self):
            return ("ixel-test-notifications", "ixel", "1", "1.2")

        @dbus.service.signal(NAME, signature="uu")
        def NotificationClosed(self, nid, reason):
            pass

        @dbus.service.signal(NAME, signature="us")
        def ActionInvoked(self, nid, action_key):
            pass

        # What the desktop does when the user clicks the notification.
        @dbus.service.method(TEST_IFACE, in_signature="us", out_signature="")
        def Activate(self, nid, action_key):
            self.ActionInvoked(nid, action_key)
            self.NotificationClosed(nid, 2)

    service = Service()  # noqa: F841 - exported while the loop runs
    bus.request_name(NAME)
    GLib.MainLoop().run()


def start_service():
    """Starts the service; returns the file its Notify calls are recorded in."""
    record = os.path.join(os.environ["IXEL_E2E_DIR"], "notifications.jsonl")
    subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", record],
                     stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                           "org.freedesktop.DBus.GetNameOwner", f"string:{NAME}"],
                          capture_output=True).returncode == 0:
            return record
        time.sleep(0.1)
    raise RuntimeError("the test notification service did not come up")


def recorded(record):
    try:
        with open(record) as f:
            return [json.loads(line) for line in f if line.strip()]
    except FileNotFoundError:
        return []


def wait_notification(record, predicate, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        for entry in recorded(record):
            if predicate(entry):
                return entry
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.1)


def activate(nid, action_key="default"):
    subprocess.run(["dbus-send", "--session", "--print-reply", f"--dest={NAME}", PATH,
                    f"{TEST_IFACE}.Activate", f"uint32:{nid}", f"string:{action_key}"],
                   check=True, capture_output=True, timeout=10)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "serve":
        _serve(sys.argv[2])
    else:
        print(__doc__)
        sys.exit(2)
