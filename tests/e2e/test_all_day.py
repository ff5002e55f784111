#!/usr/bin/python3
"""The bubble kept on screen all day.

Unseen: when the screensaver runs (its ActiveChanged signal, both the
freedesktop and the GNOME name), the display is blanked (the X server's
screen saver; Xvfb has no DPMS), or a full-screen window covers the bubble,
its page is told it is hidden and the local pages' engine process goes
quiet; on return the page is visible again at once and shows the state that
arrived meanwhile.

Calm idle: with the page's quiet time shortened (through its session
storage and a reload), the loops go calm, and leave it on hover and on
a state event."""

import subprocess
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import harness  # noqa: E402
import inspector  # noqa: E402
import xwin  # noqa: E402
from bench_startup import cpu_by_process, local_pages_process  # noqa: E402

INSPECTOR_PORT = 3019
BUBBLE_PAGE = "ixel://localhost/bubble.html"
QUIET_PERCENT = 1.0   # of one core, local pages' process, while unseen
QUIET_SECONDS = 5
TEST_CALM_AFTER_MS = 3000


class ScreenSaver:
    """Stands in for a screensaver on the session bus: owns its name and
    emits ActiveChanged from it."""

    def __init__(self, name, path):
        self.name, self.path = name, path
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "RequestName", GLib.Variant("(su)", (name, 4)), None,
                                   Gio.DBusCallFlags.NONE, -1, None)
        if reply.unpack()[0] != 1:
            raise RuntimeError(f"could not own {name}")

    def active(self, value):
        self.bus.emit_signal(None, self.path, self.name, "ActiveChanged", GLib.Variant("(b)", (value,)))
        self.bus.flush_sync(None)


def run_x(*args):
    subprocess.run(args, check=True, timeout=10)


def test(t):
    dash = harness.Dashboard()
    since = dash.mark()
    prog, bubble = harness.start_with_bubble(t, env=inspector.inspector_env(INSPECTOR_PORT))
    if bubble is None or not harness.dashboard_listens(t, dash, since):
        return
    page = inspector.Page(INSPECTOR_PORT, BUBBLE_PAGE)
    local = local_pages_process(prog.tree())
    t.check("the local pages' engine process is found", local is not None)

    def visibility():
        return page.evaluate("document.visibilityState")

    def looks():
        return page.evaluate("Array.from(document.getElementById('bubble').classList).sort()")

    freedesktop = ScreenSaver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver")
    gnome = ScreenSaver("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver")
    cover = {}

    def cover_bubble():
        cover["proc"], cover["wid"] = xwin.start_helper_window("fullscreen")

    def uncover_bubble():
        cover["proc"].terminate()
        cover["proc"].wait(10)

    # name, makes the bubble unseen, ends that
    cases = [
        ("screensaver (freedesktop)", lambda: freedesktop.active(True), lambda: freedesktop.active(False)),
        ("screensaver (GNOME)", lambda: gnome.active(True), lambda: gnome.active(False)),
        ("display blanked", lambda: run_x("xset", "s", "activate"), lambda: run_x("xset", "s", "reset")),
        ("covered by a full-screen window", cover_bubble, uncover_bubble),
    ]
    states = ["thinking", "speaking", "listening", "idle"]
    for (name, hide, show), state in zip(cases, states):
        t.check(f"{name}: the page is visible before", xwin.wait_value(visibility, "visible") == "visible")
        hide()
        seen = xwin.wait_value(visibility, "hidden")
        t.check(f"{name}: the page is told it is hidden", seen == "hidden", seen)
        if local:
            time.sleep(1)
            cpu = cpu_by_process([local], QUIET_SECONDS)[local]
            t.check(f"{name}: the local pages' process goes quiet (< {QUIET_PERCENT} % of a core)",
                    cpu < QUIET_PERCENT, f"{cpu:.2f} %")
        dash.act("emit", event="ixel-cmd-set-state", payload=state)
        show()
        seen = xwin.wait_value(visibility, "visible", timeout=3)
        t.check(f"{name}: visible again at once on return", seen == "visible", seen)
        expected = ["bubble"] + ([state] if state != "idle" else [])
        t.equal(f"{name}: the page shows the state sent while unseen", looks(), sorted(expected))

    calm_idle(t, dash, page, bubble)
    page.close()
    prog.stop()


def calm_idle(t, dash, page, bubble):
    page.evaluate(f"sessionStorage.setItem('ixel-test-calm-after-ms', '{TEST_CALM_AFTER_MS}'), location.reload(), 0")
    time.sleep(1)

    def calm():
        try:
            return "calm" in page.evaluate("Array.from(document.getElementById('bubble').classList)")
        except (RuntimeError, OSError):
            return None

    t.check("calm idle after the (shortened) quiet time", xwin.wait_value(calm, True, timeout=15) is True)
    x, y, w, h = xwin.outer_rect(bubble)
    xwin.move_pointer(x + w // 2, y + h // 2)
    t.check("hover: full sampling back at once", xwin.wait_value(calm, False, timeout=3) is False)
    xwin.move_pointer(5, 5)
    t.check("calm again once the pointer left", xwin.wait_value(calm, True, timeout=15) is True)
    dash.act("emit", event="ixel-cmd-set-state", payload="listening")
    t.check("a state event: full sampling back at once", xwin.wait_value(calm, False, timeout=3) is False)
    dash.act("emit", event="ixel-cmd-set-state", payload="idle")
    t.check("calm again after idle returns", xwin.wait_value(calm, True, timeout=15) is True)


if __name__ == "__main__":
    harness.run(test)
