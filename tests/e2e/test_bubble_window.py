#!/usr/bin/python3
"""The bubble window as the X server shows it, over a coloured desktop: the
five state looks (driven by the dashboard's `ixel-cmd-set-state`) differ
where they should (eye colour, the red slash when muted) while the corners
stay see-through; a right-click folds the window into a 14x56 tab without a
context menu and a click on the tab brings back 72x72 at the same place; a
real drag moves the window with the pointer. Screenshots of every look are
kept as artefacts."""

import subprocess
import time

import harness
import xwin
from harness import Dashboard

BACKGROUND = "#3050a0"
BUBBLE = (1180, 620)
SIZE = 72
CENTRE = (BUBBLE[0] + SIZE // 2, BUBBLE[1] + SIZE // 2)
COLLAPSED = (14, 56)
AWAY = (300, 300)  # pointer parking place, far from the bubble (no hover look)
# The visor with the eyes, in window pixels (x, y, width, height), with room
# for the float and the glances; the ears' cyan lights are outside it.
VISOR = (18, 24, 36, 28)


def is_green(p):   # listening eyes #22c55e
    r, g, b = p
    return g > 120 and g > r + 60 and g > b + 40


def is_amber(p):   # thinking eyes #f59e0b
    r, g, b = p
    return r > 150 and g > 80 and r > g + 30 and g > b + 40


def is_cyan(p):    # idle and speaking eyes #22d3ee (not the pale blue head)
    r, g, b = p
    return g > 170 and b > 170 and r < 110 and abs(g - b) < 60


def is_red(p):     # the muted slash #ff5b6e
    r, g, b = p
    return r > 180 and r > g + 80 and r > b + 60


KINDS = {"green": is_green, "amber": is_amber, "cyan": is_cyan, "red": is_red}


def counts(image, area=None):
    x0, y0, w, h = area or (0, 0, image.width, image.height)
    found = dict.fromkeys(KINDS, 0)
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            p = image.pixel(x, y)
            for kind, test in KINDS.items():
                if test(p):
                    found[kind] += 1
    return found


# What each look must show: (visor counts, whole-window counts) -> bool.
# The eyes blink and pulse, so a look is awaited until one capture shows it.
LOOKS = {
    "idle": lambda v, a: v["cyan"] >= 12 and a["green"] == 0 and a["amber"] == 0 and a["red"] == 0,
    "listening": lambda v, a: v["green"] >= 12 and v["cyan"] == 0 and a["red"] == 0,
    "thinking": lambda v, a: v["amber"] >= 12 and v["cyan"] == 0 and a["red"] == 0,
    "speaking": lambda v, a: v["cyan"] >= 12 and a["green"] == 0 and a["amber"] == 0 and a["red"] == 0,
    "muted": lambda v, a: a["red"] >= 20 and v["cyan"] == 0 and v["green"] == 0 and v["amber"] == 0,
}


def capture_look(rect, look, timeout=10):
    """(shows the look, last image, visor counts, window counts)."""
    deadline = time.monotonic() + timeout
    while True:
        image = xwin.screenshot(rect=rect)
        v, a = counts(image, VISOR), counts(image)
        if LOOKS[look](v, a):
            return True, image, v, a
        if time.monotonic() >= deadline:
            return False, image, v, a
        time.sleep(0.15)


def see_through_corners(image, colour):
    w, h = image.width, image.height
    return {name: image.pixel(x, y) for name, (x, y) in
            {"top-left": (1, 1), "top-right": (w - 2, 1), "bottom-left": (1, h - 2),
             "bottom-right": (w - 2, h - 2)}.items()
            if not xwin.close_colour(image.pixel(x, y), colour, 10)}


def wait_size(wid, size, timeout=10):
    def probe():
        g = xwin.geometry(wid)
        return g and (g.width, g.height) == size
    xwin.wait_for(probe, timeout=timeout, interval=0.1)
    g = xwin.geometry(wid)
    return g and (g.x, g.y, g.width, g.height)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=10)


def test(t):
    harness.require_test_dashboard()
    # xcompmgr paints the desktop from a root pixmap property, not from the
    # root window's background colour that xsetroot sets, so the coloured
    # desktop is a full-screen desktop-type window under everything.
    subprocess.run(["xsetroot", "-solid", BACKGROUND], check=False)
    xwin.start_helper_window("backdrop", BACKGROUND)
    colour = xwin.parse_colour(BACKGROUND)
    xwin.move_pointer(*AWAY)

    dash = Dashboard()
    since = dash.mark()
    prog, bubble = harness.start_with_bubble(t)
    if bubble is None:
        return
    if not harness.dashboard_listens(t, dash, since):
        return
    rect = (*BUBBLE, SIZE, SIZE)
    around = (BUBBLE[0] - 16, BUBBLE[1] - 16, SIZE + 32, SIZE + 32)

    # --- the five looks -------------------------------------------------------------
    for look in LOOKS:
        mark = dash.mark()
        result = dash.act("emit", event="ixel-cmd-set-state", payload=look)
        t.check(f"{look}: the dashboard sends the state", result.get("ok"), result)
        t.check(f"{look}: the state is broadcast", dash.wait_report(
            "event", since=mark, timeout=10,
            match=lambda r, look=look: r.get("event") == "ixel-state" and r.get("payload") == look))
        shown, image, visor, whole = capture_look(rect, look, timeout=20 if look == "idle" else 10)
        xwin.screenshot(harness.artifact(f"bubble-{look}.png"), rect=around)
        t.check(f"{look}: the bubble shows the look", shown, f"visor {visor}, window {whole}")
        corners = see_through_corners(image, colour)
        t.check(f"{look}: the desktop shows through the corners", not corners, corners)

    # --- collapse and restore -----------------------------------------------------------
    xwin.click(*CENTRE, button=3)
    xwin.move_pointer(*AWAY)
    t.equal("a right-click folds the window into the tab, keeping its top-left",
            wait_size(bubble, COLLAPSED), (*BUBBLE, *COLLAPSED))
    time.sleep(0.5)  # let the tab paint (and a context menu appear, if one would)
    xwin.screenshot(harness.artifact("bubble-collapsed.png"), rect=around)
    # The tab's pill is centred in whatever size the window has.
    g = xwin.geometry(bubble)
    image = xwin.screenshot(rect=(g.x, g.y, g.width, g.height))
    top, bottom = image.pixel(g.width // 2, 8), image.pixel(g.width // 2, g.height - 9)
    t.check("the page shows the tab (violet at the top, cyan at the bottom)",
            not xwin.close_colour(top, colour, 20) and bottom[1] - top[1] > 40 and top[0] - bottom[0] > 20,
            f"top {top}, bottom {bottom}")
    beside = xwin.screenshot(rect=(g.x + g.width, g.y - 40, 260, 300))
    foreign = [(x, y) for x in range(0, beside.width, 3) for y in range(0, beside.height, 3)
               if not xwin.close_colour(beside.pixel(x, y), colour, 10)]
    t.check("no context menu beside the tab", not foreign, f"{len(foreign)} pixels, e.g. {foreign[:3]}")

    xwin.click(g.x + g.width // 2, g.y + g.height // 2)
    xwin.move_pointer(*AWAY)
    t.equal("a click on the tab restores 72x72 at the same place", wait_size(bubble, (SIZE, SIZE)),
            (*BUBBLE, SIZE, SIZE))
    shown, image, visor, whole = capture_look(rect, "muted")
    t.check("the robot is back, still in the last state (muted)", shown, f"visor {visor}, window {whole}")
    xwin.screenshot(harness.artifact("bubble-restored.png"), rect=around)

    # --- a real drag ------------------------------------------------------------------------
    # The page turns a press into a drag once the pointer is more than 4 px
    # away; from then on the window follows the pointer.
    xdotool("mousemove", "--sync", *map(str, CENTRE))
    time.sleep(0.3)
    xdotool("mousedown", "1")
    xdotool("mousemove", "--sync", str(CENTRE[0] + 6), str(CENTRE[1]))
    time.sleep(1.5)  # the page asks for the drag and the window manager takes the pointer
    start = (CENTRE[0] + 6, CENTRE[1])
    end = (CENTRE[0] + 100, CENTRE[1] + 60)
    steps = 10
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.05)
    time.sleep(0.3)
    xdotool("mouseup", "1")
    expected = (BUBBLE[0] + end[0] - start[0], BUBBLE[1] + end[1] - start[1])
    moved = xwin.wait_for(lambda: (xwin.geometry(bubble).x, xwin.geometry(bubble).y) == expected, timeout=5)
    g = xwin.geometry(bubble)
    t.check("the drag moves the window by the pointer's travel since the drag began",
            moved, f"window at {(g.x, g.y)}, expected {expected} (pointer {start} -> {end})")
    xwin.move_pointer(*AWAY)
    time.sleep(0.5)
    t.equal("the window keeps its size after the drag", (g.width, g.height), (SIZE, SIZE))
    t.equal("a drag toggles nothing: the panel stays hidden",
            xwin.is_viewable(xwin.program_windows(prog.pid)["panel"]), False)
    xwin.screenshot(harness.artifact("bubble-dragged.png"),
                    rect=(expected[0] - 16, expected[1] - 16, SIZE + 32, SIZE + 32))
    xwin.screenshot(harness.artifact("desktop.png"))


if __name__ == "__main__":
    harness.run(test)
