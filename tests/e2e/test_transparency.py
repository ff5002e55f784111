#!/usr/bin/python3
"""The bubble is see-through: over a magenta desktop, the desktop shows
through wherever the bubble page paints nothing (the corners of its square
window), while the page's own drawing is visible in the middle."""

import time

import harness
import xwin
from harness import Program

BACKGROUND = "#ff00ff"


def settled_capture(rect, timeout=20):
    """Screenshot of rect once the page has painted something there and two
    captures in a row agree; the last capture after timeout otherwise."""
    magenta = xwin.parse_colour(BACKGROUND)
    previous = None
    deadline = time.monotonic() + timeout
    while True:
        image = xwin.screenshot(rect=rect)
        painted = any(not xwin.close_colour(image.pixel(x, y), magenta)
                      for x in range(0, image.width, 4) for y in range(0, image.height, 4))
        if painted and previous is not None and image.data == previous.data:
            return image
        if time.monotonic() >= deadline:
            return image
        previous = image
        time.sleep(0.3)


def test(t):
    xwin.start_helper_window("backdrop", BACKGROUND)
    magenta = xwin.parse_colour(BACKGROUND)
    before = xwin.screenshot(rect=(1180, 620, 72, 72))
    t.check("the desktop around the bubble's place is magenta",
            xwin.close_colour(before.pixel(36, 36), magenta), before.pixel(36, 36))

    prog = Program().start()
    bubble = xwin.wait_for_role("bubble", timeout=30, pid_=prog.pid)
    if not t.check("the bubble is mapped", bubble is not None and xwin.wait_viewable(bubble)):
        return
    g = xwin.geometry(bubble)
    rect = (g.x, g.y, g.width, g.height)
    image = settled_capture(rect)
    xwin.screenshot(harness.artifact("bubble-over-magenta.png"))

    w, h = image.width, image.height
    corners = {"top-left": (1, 1), "top-right": (w - 2, 1), "bottom-left": (1, h - 2),
               "bottom-right": (w - 2, h - 2)}
    for name, (x, y) in corners.items():
        pixel = image.pixel(x, y)
        t.check(f"the desktop shows through the {name} corner", xwin.close_colour(pixel, magenta),
                f"pixel {pixel} at {x},{y} of the bubble")
    painted = [(x, y) for x in range(w) for y in range(h)
               if not xwin.close_colour(image.pixel(x, y), magenta)]
    t.check("the bubble page paints something inside the window", painted,
            "every pixel is the desktop's colour")
    black = sum(1 for x in range(w) for y in range(h) if image.pixel(x, y) == (0, 0, 0))
    t.check("no opaque black where the page is transparent", black < w * h // 2,
            f"{black} of {w * h} pixels are black")


if __name__ == "__main__":
    harness.run(test)
