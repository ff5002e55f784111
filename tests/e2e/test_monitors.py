#!/usr/bin/python3
"""Several monitors, plugged and unplugged, on Xorg with the dummy driver
(session.sh --monitors). The primary monitor starts right of another, so
positions count from a corner that is not the screen's: the bubble starts
at (1180, 620) from the primary's top-left and the panel opens there. On a
monitor of another size the panel, frame included, and the HUD open wholly
inside the bubble's monitor. When that monitor is switched off, the shown
panel and HUD come onto the remaining one within a second and the bubble
keeps its distance from the corner it was near; a monitor added changes
nothing; when the bubble's monitor shrinks or moves, the bubble comes along;
a drag that ends where no monitor shows the bubble is undone."""

import subprocess
import time

import harness
import monitors
import xwin
from harness import Dashboard

LEFT = "DUMMY1"
PRIMARY = monitors.PRIMARY
MARGIN = 8
SIZE = 72
# Within a second of a change, as the user sees it.
RESCUE_SECONDS = 1.0


def viewable(wid):
    return wid is not None and xwin.is_viewable(wid)


def wait_viewable(wid, shown, timeout=10):
    return xwin.wait_for(lambda: viewable(wid) == shown, timeout=timeout) is not None


def emit(dash, event, payload=None):
    result = dash.act("emit", event=event, payload=payload)
    if not result.get("ok"):
        raise RuntimeError(f"the dashboard could not emit {event}: {result}")


def place_bubble(t, dash, bubble, at):
    moved = dash.act("call", operation="window.set_position", args={"label": "bubble", "x": at[0], "y": at[1]})
    t.check(f"the dashboard moves the bubble to {at}", moved.get("ok"), moved)
    seen = t.equal(f"the bubble is at {at}", xwin.wait_value(lambda: xwin.outer_rect(bubble)[:2], at, timeout=5), at)
    time.sleep(0.6)  # the program takes a move as ended once the window has stood still a quarter second
    return seen


def wholly_on(name, wid, margin=0, timeout=5.0):
    """Waits until monitor `name` shows the window's whole outer rectangle,
    `margin` inside its edges; returns (ok, rectangle, monitor, seconds)."""
    started = time.monotonic()
    ok = xwin.wait_for(lambda: monitors.shows_wholly(monitors.layout()[name], xwin.outer_rect(wid), margin),
                       timeout=timeout)
    return bool(ok), xwin.outer_rect(wid), monitors.layout()[name], time.monotonic() - started


def check_wholly_on(t, what, name, wid, margin=0, timeout=5.0):
    ok, rect, monitor, seconds = wholly_on(name, wid, margin, timeout)
    return t.check(what, ok, f"window {rect}, monitor {name} {monitor}, after {seconds:.2f} s")


def drag(start, end):
    """A real drag of the bubble: pressed at `start`, let go at `end` (or
    where the pointer stops at the screen's edge); the page starts the drag
    once the pointer has moved a few pixels."""
    def xdotool(*args):
        subprocess.run(["xdotool", *map(str, args)], check=True, timeout=10)
    xdotool("mousemove", "--sync", *start)
    time.sleep(0.3)
    xdotool("mousedown", 1)
    xdotool("mousemove", "--sync", start[0] + 6, start[1])
    time.sleep(1.0)  # the page asks for the drag and the window manager takes the pointer
    for i in range(1, 11):
        xdotool("mousemove", start[0] + 6 + (end[0] - start[0] - 6) * i // 10, start[1] + (end[1] - start[1]) * i // 10)
        time.sleep(0.05)
    time.sleep(0.3)
    xdotool("mouseup", 1)


def test(t):
    harness.require_test_dashboard()
    # The primary 1920x1080 right of a 1280x1024 monitor.
    t.check("the desktop has the primary right of another monitor",
            monitors.arrange({LEFT: (1280, 1024, 0, 0), PRIMARY: (1920, 1080, 1280, 0)}), monitors.layout())
    origin = monitors.layout()[PRIMARY][:2]

    dash = Dashboard()
    since = dash.mark()
    prog, bubble = harness.start_with_bubble(t)
    if bubble is None or not harness.dashboard_listens(t, dash, since):
        return
    windows = xwin.program_windows(prog.pid)
    panel, hud = windows["panel"], windows["hud"]

    # --- start on any layout -----------------------------------------------------------------
    start = (origin[0] + 1180, origin[1] + 620)
    t.equal("the bubble starts at (1180, 620) from the primary's corner", xwin.outer_rect(bubble),
            (*start, SIZE, SIZE))
    xwin.key("ctrl+shift+j")
    t.check("the panel comes up", wait_viewable(panel, True))
    check_wholly_on(t, "the panel opens on the primary monitor, frame and margin included", PRIMARY, panel, MARGIN)
    xwin.key("ctrl+shift+j")
    t.check("the panel goes away", wait_viewable(panel, False) and wait_viewable(bubble, True))

    # --- placement on a monitor of another size --------------------------------------------
    # Near its top, so the panel goes below the bubble and is held up by the
    # monitor's bottom edge.
    on_left = (100, 300)
    place_bubble(t, dash, bubble, on_left)
    xwin.key("ctrl+shift+j")
    t.check("the panel comes up beside the bubble on the smaller monitor", wait_viewable(panel, True))
    check_wholly_on(t, "the framed panel is wholly on the bubble's monitor, the margin kept on every side",
                    LEFT, panel, MARGIN)
    emit(dash, "ixel-cmd-set-hud", True)
    t.check("the HUD is shown", wait_viewable(hud, True))
    check_wholly_on(t, "the HUD is wholly on the bubble's monitor", LEFT, hud, MARGIN)

    # --- the bubble's monitor switched off ---------------------------------------------------
    monitors.remove(LEFT)
    check_wholly_on(t, "within a second the shown panel is on the remaining monitor", PRIMARY, panel, MARGIN,
                    timeout=RESCUE_SECONDS)
    check_wholly_on(t, "within a second the shown HUD is on the remaining monitor", PRIMARY, hud, MARGIN,
                    timeout=RESCUE_SECONDS)
    emit(dash, "ixel-cmd-set-hud", False)
    xwin.key("ctrl+shift+j")
    t.check("the panel goes away and the bubble comes back", wait_viewable(panel, False) and wait_viewable(bubble, True))
    # xrandr moves what remains to the screen's corner.
    origin = monitors.layout()[PRIMARY][:2]
    kept = (origin[0] + on_left[0], origin[1] + on_left[1])
    t.equal("the bubble keeps its distance from the top-left corner, on the remaining monitor",
            xwin.wait_value(lambda: xwin.outer_rect(bubble), (*kept, SIZE, SIZE), timeout=2), (*kept, SIZE, SIZE))

    # --- a monitor added changes nothing -----------------------------------------------------
    right_x = origin[0] + 1920
    t.check("a monitor is added right of the primary", monitors.add(LEFT, 1280, 1024, right_x, 0),
            monitors.layout())
    time.sleep(1.5)
    t.equal("the bubble stays where it was", xwin.outer_rect(bubble), (*kept, SIZE, SIZE))

    # --- the monitor right of the primary switched off, the panel up -------------------------
    # Its top-right corner is the nearer: 476 px from its right edge.
    place_bubble(t, dash, bubble, (right_x + 732, 300))
    xwin.key("ctrl+shift+j")
    t.check("the panel comes up on the right monitor", wait_viewable(panel, True))
    check_wholly_on(t, "the panel is wholly on the right monitor", LEFT, panel, MARGIN)
    emit(dash, "ixel-cmd-set-hud", True)
    t.check("the HUD is shown again", wait_viewable(hud, True))
    monitors.remove(LEFT)
    check_wholly_on(t, "within a second the panel leaves the monitor switched off", PRIMARY, panel, MARGIN,
                    timeout=RESCUE_SECONDS)
    check_wholly_on(t, "within a second the HUD leaves it too", PRIMARY, hud, MARGIN, timeout=RESCUE_SECONDS)
    emit(dash, "ixel-cmd-set-hud", False)
    xwin.key("ctrl+shift+j")
    t.check("the panel goes away, the bubble comes back", wait_viewable(panel, False) and wait_viewable(bubble, True))
    from_right = (origin[0] + 1920 - 476 - SIZE, 300)
    t.equal("the bubble is as far from the primary's top-right corner as it was from the one it left",
            xwin.wait_value(lambda: xwin.outer_rect(bubble), (*from_right, SIZE, SIZE), timeout=2),
            (*from_right, SIZE, SIZE))
    t.check("the right monitor is switched on again", monitors.add(LEFT, 1280, 1024, right_x, 0), monitors.layout())

    # --- the bubble's monitor shrinks, then moves --------------------------------------------
    near_corner = (right_x + 1280 - SIZE - 40, 1024 - SIZE - 30)
    place_bubble(t, dash, bubble, near_corner)
    monitors.resize(LEFT, 1024, 768)
    shrunk = (right_x + 1024 - 40 - SIZE, 768 - 30 - SIZE)
    t.equal("within a second of the resolution change the bubble keeps its distance from the corner",
            xwin.wait_value(lambda: xwin.outer_rect(bubble), (*shrunk, SIZE, SIZE), timeout=RESCUE_SECONDS),
            (*shrunk, SIZE, SIZE))
    below = (origin[0], 1080)
    monitors.move(LEFT, *below)
    followed = (below[0] + 1024 - 40 - SIZE, below[1] + 768 - 30 - SIZE)
    t.equal("within a second of the monitor's move the bubble goes along",
            xwin.wait_value(lambda: xwin.outer_rect(bubble), (*followed, SIZE, SIZE), timeout=RESCUE_SECONDS),
            (*followed, SIZE, SIZE))

    # --- a drag past the edge ----------------------------------------------------------------
    before = (origin[0] + 1700, 500)
    place_bubble(t, dash, bubble, before)
    right_edge = origin[0] + 1920
    # Gripped 14 px from its left edge and let go at the screen's right
    # edge, so most of it is past every monitor.
    grip = (before[0] + 14, before[1] + 36)
    drag(grip, (right_edge + 200, grip[1]))
    xwin.move_pointer(origin[0] + 200, 200)
    t.equal("a drag that ends where no monitor shows the bubble is undone",
            xwin.wait_value(lambda: xwin.outer_rect(bubble), (*before, SIZE, SIZE), timeout=2), (*before, SIZE, SIZE))
    xwin.screenshot(harness.artifact("desktop.png"))


if __name__ == "__main__":
    harness.run(test)
