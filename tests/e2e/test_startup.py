#!/usr/bin/python3
"""Start-up: only the bubble comes up, 72x72 at (1180, 620), frameless, above
other windows, without a taskbar entry and without taking the focus from the
active application; the panel and the HUD exist but stay hidden while the
panel's dashboard loads."""

import time

import harness
import xwin
from harness import Dashboard, Program


def test(t):
    # An ordinary application window holds the focus before the program starts.
    _helper, other = xwin.start_helper_window("focus")
    xwin.activate(other)
    t.equal("the other application is active before start", xwin.active_window(), other)

    dash = Dashboard()
    since = dash.mark()
    prog = Program().start()
    bubble = xwin.wait_for_role("bubble", timeout=30, pid_=prog.pid)
    if not t.check("the bubble window exists", bubble is not None, f"windows: {xwin.program_windows()}"):
        return
    t.check("the bubble is mapped", xwin.wait_viewable(bubble, timeout=15))

    # The dashboard loads in the hidden panel; once it has, start-up is over.
    loaded = dash.wait_report("loaded", since=since, timeout=30)
    if harness.loads_test_dashboard():
        t.check("the hidden panel loaded the dashboard page", loaded is not None)
        if loaded:
            t.check("the dashboard page has the host bridge", loaded.get("bridge"), loaded)
    time.sleep(0.5)  # let the window manager finish any focus change

    windows = xwin.program_windows(prog.pid)
    t.equal("the program's windows are bubble, panel and hud", sorted(windows), ["bubble", "hud", "panel"])
    for label, wid in windows.items():
        t.equal(f"{label}: title", xwin.title(wid), "Ixel")
        t.equal(f"{label}: class", (xwin.wm_class(wid) or ("",))[0], xwin.PROGRAM_CLASS)
    for label in ("panel", "hud"):
        if label in windows:
            g = xwin.geometry(windows[label])
            t.check(f"{label}: exists but is not mapped", g is not None and g.map_state == "IsUnMapped",
                    g and g.map_state)
    managed = [w for w in xwin.client_list() if xwin.pid(w) == prog.pid]
    t.equal("the window manager manages only the bubble", managed, [bubble])

    g = xwin.geometry(bubble)
    t.equal("bubble: position", (g.x, g.y), (1180, 620))
    t.equal("bubble: size", (g.width, g.height), (72, 72))
    t.equal("bubble: no frame", xwin.frame_extents(bubble) or (0, 0, 0, 0), (0, 0, 0, 0))
    t.equal("bubble: outer rectangle is the window", xwin.outer_rect(bubble), (1180, 620, 72, 72))
    states = xwin.net_wm_state(bubble)
    t.check("bubble: above other windows", "_NET_WM_STATE_ABOVE" in states, states)
    t.check("bubble: no taskbar entry", "_NET_WM_STATE_SKIP_TASKBAR" in states, states)
    t.equal("bubble: does not accept input focus (WM_HINTS)", xwin.accepts_input(bubble), False)
    active = xwin.active_window()
    t.check("the other application is still active", active == other,
            f"active {active and hex(active)}, other {hex(other)}, bubble {hex(bubble)}")
    t.check("the program is still running", prog.alive(), f"exit status {prog.proc.returncode}")
    xwin.screenshot(harness.artifact("startup.png"))


if __name__ == "__main__":
    harness.run(test)
