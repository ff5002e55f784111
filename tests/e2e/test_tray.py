#!/usr/bin/python3
"""Tray: the program's StatusNotifierItem carries the window icon, the
tooltip "Ixel" and a menu of exactly four plain, enabled items in order, the
first showing Ctrl+Shift+J; choosing the items over com.canonical.dbusmenu
toggles the panel, pauses and resumes listening, plays the state preview and
quits with exit status 0."""

import os
import time

import harness
import sni
import xwin
from harness import Dashboard, Program

HERE = os.path.dirname(os.path.abspath(__file__))
WINDOW_ICON = os.path.join(HERE, "..", "..", "app", "icons", "window-icon-32x32.rgba")

MENU = [
    ("Show / hide Ixel", [["Control", "Shift", "j"]]),
    ("Pause / resume listening", None),
    ("Preview Ixel states", None),
    ("Quit", None),
]


def icon_pixels(path):
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
    if not pixbuf.get_has_alpha() or pixbuf.get_n_channels() != 4:
        return pixbuf.get_width(), pixbuf.get_height(), None
    w, h, stride = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
    data = pixbuf.get_pixels()
    return w, h, b"".join(data[y * stride:y * stride + w * 4] for y in range(h))


def panel_shown(pid):
    wid = xwin.program_windows(pid).get("panel")
    return wid is not None and xwin.is_viewable(wid)


def mic_and_state_events(dash, since, count, timeout=10):
    """The next `count` ixel-mic / ixel-state events the dashboard received."""
    return [(r["event"], r["payload"]) for r in dash.received_events(since, ("ixel-mic", "ixel-state"), count, timeout)]


def test(t):
    watcher = sni.start_watcher(os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "sni-items.txt"))
    dash = Dashboard()
    since = dash.mark()
    prog = Program().start()
    try:
        item = watcher.wait_item(timeout=40)
        if not t.check("the program registers a tray item", item is not None,
                       f"program alive: {prog.alive()}"):
            return
        service, path = item
        time.sleep(1)  # the program asks the watcher whether a host shows items
        prog.log.flush()
        with open(harness.artifact(f"{prog.name}.log"), errors="replace") as f:
            t.check("with a tray host there is no notice of its absence", "shows no tray icons" not in f.read())
        props = sni.item_properties(service, path)
        t.equal("item status", str(props.get("Status")), "Active")
        t.equal("item category", str(props.get("Category")), "ApplicationStatus")
        t.equal("tooltip (item title)", str(props.get("Title")), "Ixel")

        icon_file = os.path.join(str(props.get("IconThemePath", "")), str(props.get("IconName", "")) + ".png")
        if t.check("the icon is a PNG file in the item's icon folder", os.path.isfile(icon_file), icon_file):
            mode = os.stat(os.path.dirname(icon_file)).st_mode & 0o777
            t.equal("the icon folder is private", oct(mode), oct(0o700))
            width, height, pixels = icon_pixels(icon_file)
            t.equal("icon size", (width, height), (32, 32))
            with open(WINDOW_ICON, "rb") as f:
                t.check("icon pixels are the window icon", pixels == f.read())

        menu_path = str(props.get("Menu"))
        layout = sni.menu_layout(service, menu_path)
        t.equal("menu labels in order", [n["props"].get("label") for n in layout], [m[0] for m in MENU])
        for node, (label, shortcut) in zip(layout, MENU):
            p = node["props"]
            t.check(f"{label}: plain item", p.get("type", "standard") == "standard" and "toggle-type" not in p
                    and "children-display" not in p and not node["children"], p)
            t.check(f"{label}: enabled and visible", p.get("enabled", True) and p.get("visible", True), p)
            t.equal(f"{label}: shortcut shown", p.get("shortcut"), shortcut)
        ids = {n["props"].get("label"): n["id"] for n in layout}
        if len(layout) != 4:
            return

        bubble = xwin.wait_for_role("bubble", timeout=20, pid_=prog.pid)
        sni.click(service, menu_path, ids["Show / hide Ixel"])
        t.check("'Show / hide Ixel' brings the panel up",
                xwin.wait_for(lambda: panel_shown(prog.pid), timeout=10))
        sni.click(service, menu_path, ids["Show / hide Ixel"])
        t.check("choosing it again puts the panel away",
                xwin.wait_for(lambda: not panel_shown(prog.pid), timeout=10))
        t.check("and the bubble is back", bubble is not None and xwin.wait_viewable(bubble, timeout=10))

        if harness.loads_test_dashboard() and t.check(
                "the dashboard listens to host events",
                dash.wait_report("listening", since=since, timeout=30) is not None):
            mark = dash.mark()
            sni.click(service, menu_path, ids["Pause / resume listening"])
            sni.click(service, menu_path, ids["Pause / resume listening"])
            events = mic_and_state_events(dash, mark, 4)
            t.equal("pause then resume: mic off, muted, mic on, idle", events,
                    [("ixel-mic", False), ("ixel-state", "muted"), ("ixel-mic", True), ("ixel-state", "idle")])

            mark = dash.mark()
            started = time.monotonic()
            sni.click(service, menu_path, ids["Preview Ixel states"])
            events = mic_and_state_events(dash, mark, 4, timeout=12)
            took = time.monotonic() - started
            t.equal("the preview plays the states in turn", [e[1] for e in events],
                    ["listening", "thinking", "speaking", "idle"])
            t.check("the preview lasts about 5.5 s", 4.5 <= took <= 8.0, f"{took:.2f} s")

        sni.click(service, menu_path, ids["Quit"])
        try:
            code = prog.proc.wait(15)
        except Exception:  # noqa: BLE001 - still running counts as a failure
            code = None
        t.equal("'Quit' ends the program with exit status 0", code, 0)
        t.check("the tray icon file is removed at exit", not os.path.exists(icon_file), icon_file)
    finally:
        watcher.stop()


if __name__ == "__main__":
    harness.run(test)
