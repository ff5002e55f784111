#!/usr/bin/python3
"""Window rules on the real desktop, one table each:
- `window.toggle_maximize` on the panel (maximized, no longer floating; then
  restored to its size, floating again) and then on the bubble (a fixed-size
  window: nothing happens);
- the panel's minimum size of 360 x 480: resizes below it, by the program and
  by the window manager, are held at the minimum on the short side;
- two state previews started within a second of each other: both schedules
  interleave and both end on "idle", the second about that second later."""

import os
import subprocess
import time

import harness
import sni
import xwin
from harness import Dashboard

SCREEN = (1920, 1080)
BUBBLE = (1180, 620, 72, 72)
PANEL_SIZE = (420, 700)
MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
ABOVE = "_NET_WM_STATE_ABOVE"

# window.toggle_maximize, the panel shown and then put away (the bubble back):
# window, reply, then maximized?, floating above others?, outer rectangle
# (None: where it was) or inner size.
TOGGLE_MAXIMIZE = [
    ("panel", True, True, False, {"outer": (0, 0, *SCREEN)}),
    ("panel", True, False, True, {"inner": PANEL_SIZE}),
    ("bubble", False, False, True, {"outer": BUBBLE}),
]

# Resizing the panel: who asks, the size asked for, the inner size it gets.
MIN_SIZE = [
    ("program", (200, 200), (360, 480)),
    ("program", (300, 600), (360, 600)),
    ("program", (500, 300), (500, 480)),
    ("program", (400, 500), (400, 500)),
    ("window manager", (100, 100), (360, 480)),
    ("window manager", (380, 300), (380, 480)),
]

# One preview: each state with the time it is set, in seconds from the start.
PREVIEW = [("listening", 0.0), ("thinking", 1.8), ("speaking", 3.3), ("idle", 5.5)]
SECOND_PREVIEW_AFTER = 0.8  # seconds
TIMING_TOLERANCE = 0.4      # seconds, for the D-Bus click and the event's way to the page


def inner_size(wid):
    g = xwin.geometry(wid)
    return (g.width, g.height)


def check_toggle_maximize(t, dash, windows):
    for label, reply, maximized, above, place in TOGGLE_MAXIMIZE:
        wid = windows[label]
        what = f"toggle_maximize on the {label}"
        if not xwin.is_viewable(wid):
            xwin.key("ctrl+shift+j")
            t.check(f"Ctrl+Shift+J shows the {label}", xwin.wait_viewable(wid, 15))
        answer = dash.act("call", operation="window.toggle_maximize", args={"label": label})
        t.equal(f"{what}: the reply", answer.get("value") if answer.get("ok") else answer, reply)
        state = xwin.wait_value(lambda: MAXIMIZED <= xwin.net_wm_state(wid), maximized)
        t.equal(f"{what}: maximized afterwards", state, maximized)
        t.equal(f"{what}: floats above other windows afterwards",
                xwin.wait_value(lambda: ABOVE in xwin.net_wm_state(wid), above), above)
        if "outer" in place:
            t.equal(f"{what}: outer rectangle afterwards",
                    xwin.wait_value(lambda: xwin.outer_rect(wid), place["outer"]), place["outer"])
        else:
            t.equal(f"{what}: inner size afterwards", xwin.wait_value(lambda: inner_size(wid), place["inner"]),
                    place["inner"])


def check_min_size(t, dash, panel):
    for who, asked, expected in MIN_SIZE:
        what = f"{who} resizes the panel to {asked[0]}x{asked[1]}"
        if who == "program":
            answer = dash.act("call", operation="window.set_size",
                              args={"label": "panel", "width": asked[0], "height": asked[1]})
            t.check(f"{what}: the call succeeds", answer.get("ok"), answer)
        else:
            subprocess.run(["wmctrl", "-i", "-r", hex(panel), "-e", f"0,-1,-1,{asked[0]},{asked[1]}"],
                           check=True, capture_output=True, timeout=10)
        t.equal(f"{what}: the inner size", xwin.wait_value(lambda: inner_size(panel), expected), expected)


def check_two_previews(t, dash, service, menu_path, preview_id):
    mark = dash.mark()
    sni.click(service, menu_path, preview_id)
    first_click = time.monotonic()
    time.sleep(SECOND_PREVIEW_AFTER)
    sni.click(service, menu_path, preview_id)
    offset = time.monotonic() - first_click
    expected = sorted([(state, at) for state, at in PREVIEW] + [(state, at + offset) for state, at in PREVIEW],
                      key=lambda e: e[1])
    events = dash.received_events(mark, ("ixel-state",), len(expected), timeout=15)
    t.equal("two previews: the states in the order of both schedules interleaved",
            [e["payload"] for e in events], [state for state, _ in expected])
    if len(events) != len(expected):
        return
    start = events[0]["page_ms"] / 1000
    for n, (event, (state, at)) in enumerate(zip(events, expected)):
        seen = event["page_ms"] / 1000 - start
        t.check(f"two previews: event {n + 1} ({state}) about {at:.1f} s after the first",
                abs(seen - at) <= TIMING_TOLERANCE, f"{seen:.2f} s")
    t.equal("two previews: the last two states are idle", [e["payload"] for e in events[-2:]], ["idle", "idle"])


def test(t):
    harness.require_test_dashboard()
    watcher = sni.start_watcher(os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "sni-items.txt"))
    try:
        dash = Dashboard()
        since = dash.mark()
        prog, bubble = harness.start_with_bubble(t)
        if bubble is None:
            return
        windows = xwin.program_windows(prog.pid)
        if not harness.dashboard_listens(t, dash, since):
            return
        panel = windows["panel"]
        check_toggle_maximize(t, dash, windows)
        xwin.key("ctrl+shift+j")
        if not t.check("Ctrl+Shift+J brings the panel up again", xwin.wait_viewable(panel, 15)):
            return
        check_min_size(t, dash, panel)

        item = watcher.wait_item(timeout=40)
        if not t.check("the program registers a tray item", item is not None):
            return
        service, path = item
        menu_path = str(sni.item_properties(service, path).get("Menu"))
        ids = {n["props"].get("label"): n["id"] for n in sni.menu_layout(service, menu_path)}
        check_two_previews(t, dash, service, menu_path, ids["Preview Ixel states"])
    finally:
        watcher.stop()


if __name__ == "__main__":
    harness.run(test)
