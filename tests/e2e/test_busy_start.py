#!/usr/bin/python3
"""Start-up under stress keeps the bubble see-through: starts made while
busy loops hold every core, and a start before the compositing manager
comes up. From the moment the program starts, every look at the bubble's
place shows the backdrop in the bubble's corners (never an empty, black or
opaque square), and the robot shows in the middle.

The session runs without a compositing manager (session.sh --no-compositor);
the test starts and stops xcompmgr itself."""

import os
import subprocess
import time

import harness
import xwin
from harness import Program

BACKDROP = xwin.parse_colour("#ff0000")
BUBBLE_RECT = (1180, 620, 72, 72)
BUSY_STARTS = 3
BUSY_SECONDS = 6        # the busy loops run through the first seconds of each start
WATCH_AFTER_ROBOT = 1.5  # seconds of further looks once the robot shows
CORNERS = {"top-left": (1, 1), "top-right": (70, 1), "bottom-left": (1, 70), "bottom-right": (70, 70)}

def robot_shown(image):
    """Some pixel of the middle of the bubble is not the backdrop."""
    return any(not xwin.close_colour(image.pixel(x, y), BACKDROP, 30)
               for x in range(24, 48, 2) for y in range(24, 48, 2))


def wrong_corners(image):
    """{corner name: pixel} of the corners that do not show the backdrop."""
    found = {}
    for name, (x, y) in CORNERS.items():
        pixel = image.pixel(x, y)
        if not xwin.close_colour(pixel, BACKDROP, 30):
            found[name] = pixel
    return found


def watch(prog, until):
    """Looks at the bubble's place until the robot has shown for a while and
    until(seconds since start) holds. Returns (seconds to the robot or None,
    list of (seconds, wrong corners) for every look with a wrong corner)."""
    robot_at = None
    faults = []
    deadline = prog.started_at + 40
    while time.monotonic() < deadline:
        image = xwin.screenshot(rect=BUBBLE_RECT)
        since = time.monotonic() - prog.started_at
        wrong = wrong_corners(image)
        if wrong:
            faults.append((round(since, 2), wrong))
        if robot_at is None and robot_shown(image):
            robot_at = since
        if robot_at is not None and since >= robot_at + WATCH_AFTER_ROBOT and until(since):
            break
        time.sleep(0.05)
    return robot_at, faults


def busy_start(t, run):
    busy = [subprocess.Popen(["timeout", str(BUSY_SECONDS), "yes"], stdout=subprocess.DEVNULL)
            for _ in range(os.cpu_count() or 1)]
    try:
        prog = Program(name=f"busy-start-{run}").start()
        robot_at, faults = watch(prog, lambda since: since >= BUSY_SECONDS)
    finally:
        for proc in busy:
            proc.kill()
            proc.wait()
    t.check(f"busy start {run}: the robot shows", robot_at is not None)
    t.check(f"busy start {run}: every look shows the backdrop in the corners", not faults,
            f"{len(faults)} looks with wrong corners, first {faults[:3]}")
    xwin.screenshot(harness.artifact(f"busy-start-{run}.png"))
    prog.stop()


def compositor_after_program(t):
    prog = Program(name="compositor-later").start()
    robot_at, _ = watch(prog, lambda since: True)
    t.check("without a compositing manager the robot shows", robot_at is not None)
    compositor = xwin.start_compositor()
    try:
        corners_clear = xwin.wait_for(lambda: not wrong_corners(xwin.screenshot(rect=BUBBLE_RECT)), timeout=10)
        t.check("once a compositing manager comes up the backdrop shows in the corners", corners_clear,
                wrong_corners(xwin.screenshot(rect=BUBBLE_RECT)))
        later = [wrong_corners(xwin.screenshot(rect=BUBBLE_RECT)) for _ in range(5) if not time.sleep(0.2)]
        t.check("and keeps showing", not any(later), later)
        t.check("the robot still shows", robot_shown(xwin.screenshot(rect=BUBBLE_RECT)))
        xwin.screenshot(harness.artifact("compositor-later.png"))
    finally:
        prog.stop()
        xwin.stop_compositor(compositor)


def test(t):
    xwin.start_helper_window("backdrop", "#ff0000")
    compositor = xwin.start_compositor()
    try:
        for run in range(1, BUSY_STARTS + 1):
            busy_start(t, run)
    finally:
        xwin.stop_compositor(compositor)
    compositor_after_program(t)


if __name__ == "__main__":
    harness.run(test)
