#!/usr/bin/python3
"""Without a compositing manager the bubble is cut to the robot's outline:
over a red desktop its corners show the desktop, not a dark square, and so
do the corners of the tab it folds into. A compositing manager started while
the program runs keeps the corners clear (the window is see-through again
and the cut is lifted), and stopping it cuts the window again.

The session runs without a compositing manager (session.sh --no-compositor);
the test starts and stops xcompmgr itself."""

import harness
import xwin

BACKDROP = xwin.parse_colour("#ff0000")


def corners(rect):
    """The corners the page leaves transparent: all four of the round robot,
    the two rounded ones of the tab (its flat side runs along the window's
    edge)."""
    x, y, w, h = rect
    left = {"top-left": (0, 0), "bottom-left": (0, h - 1)}
    return left if w < h else {**left, "top-right": (w - 1, 0), "bottom-right": (w - 1, h - 1)}


def wrong_corners(rect):
    image = xwin.screenshot(rect=rect)
    return {name: image.pixel(x, y) for name, (x, y) in corners(rect).items()
            if not xwin.close_colour(image.pixel(x, y), BACKDROP, 30)}


def middle_painted(rect):
    image = xwin.screenshot(rect=rect)
    return not xwin.close_colour(image.pixel(rect[2] // 2, rect[3] // 2), BACKDROP, 30)


def window_rect(wid):
    g = xwin.geometry(wid)
    return (g.x, g.y, g.width, g.height)


def check_clear(t, when, wid):
    rect = window_rect(wid)
    clear = xwin.wait_for(lambda: not wrong_corners(rect) and middle_painted(rect), timeout=15)
    xwin.screenshot(harness.artifact(f"{when.replace(' ', '-')}.png"), rect=rect)
    t.check(f"{when}: the desktop's colour in every corner, the robot in the middle", clear,
            f"corners {wrong_corners(rect)}, middle painted {middle_painted(rect)}")


def test(t):
    xwin.start_helper_window("backdrop", "#ff0000")
    t.check("no compositing manager at start", not xwin.composited())
    prog, bubble = harness.start_with_bubble(t)
    if not bubble:
        return
    check_clear(t, "bubble without compositor", bubble)

    centre = window_rect(bubble)
    xwin.click(centre[0] + centre[2] // 2, centre[1] + centre[3] // 2, button=3)
    folded = xwin.wait_for(lambda: window_rect(bubble)[2:] == (14, 56), timeout=10)
    if t.check("a right-click folds the bubble into the tab", folded, window_rect(bubble)):
        check_clear(t, "tab without compositor", bubble)
        tab = window_rect(bubble)
        xwin.click(tab[0] + tab[2] // 2, tab[1] + tab[3] // 2)
        t.check("a click on the tab restores the bubble",
                xwin.wait_for(lambda: window_rect(bubble)[2:] == (72, 72), timeout=10), window_rect(bubble))
        # The pointer leaves, so that the tab's tooltip, which the engine may
        # still show over the bubble, goes away with it.
        xwin.move_pointer(0, 0)

    compositor = xwin.start_compositor()
    try:
        check_clear(t, "compositor started at run time", bubble)
    finally:
        xwin.stop_compositor(compositor)
    check_clear(t, "compositor stopped again", bubble)
    t.check("the program ran throughout", prog.alive())


if __name__ == "__main__":
    harness.run(test)
