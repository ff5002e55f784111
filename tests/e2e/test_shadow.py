#!/usr/bin/python3
"""No drop shadow around the bubble under a compositor that draws shadows
(xcompmgr -c, started by the session): an ordinary window gets one, while
around the bubble the desktop keeps its own colour. The windows carry the
compositors' shadow hint as their settings say: none for the bubble and the
HUD, one for the panel.

xcompmgr itself reads no shadow hint: with -c it puts a shadow under every
window that is not of the desktop type, also under a transparent one, where
it shows through the see-through parts (a plain transparent GTK window shows
the same). The bubble's corners are therefore reported as an expected
failure while that shadow shows there, and pass once it does not."""

import harness
import xwin

BACKGROUND = "#30a050"
BUBBLE = (1180, 620, 72, 72)
# Where a shadow would show: xcompmgr -c draws it offset up and left of the
# window, so just outside the left and top edges and inside the corners.
OUTSIDE = 6


def shadow_hint(wid):
    value = xwin.xprop(wid, "_COMPTON_SHADOW").get("_COMPTON_SHADOW", "")
    return value.strip() or None


def points_outside(rect):
    """Points just outside the left and top edges of rect."""
    x, y, w, h = rect
    return {
        "left of": (x - OUTSIDE, y + h // 2),
        "above": (x + w // 2, y - OUTSIDE),
        "above the left corner of": (x - OUTSIDE, y - OUTSIDE),
    }


def corners(rect):
    x, y, w, h = rect
    return {"top-left": (x + 1, y + 1), "top-right": (x + w - 2, y + 1),
            "bottom-left": (x + 1, y + h - 2), "bottom-right": (x + w - 2, y + h - 2)}


def test(t):
    xwin.start_helper_window("backdrop", BACKGROUND)
    backdrop = xwin.parse_colour(BACKGROUND)

    # The compositor draws shadows: an ordinary window gets one on its left.
    _helper, other = xwin.start_helper_window("focus")
    ox, oy, ow, oh = xwin.outer_rect(other)
    image = xwin.screenshot()
    control = image.pixel(ox - OUTSIDE, oy + oh // 2)
    if not t.check("the compositor draws a shadow beside an ordinary window",
                   not xwin.close_colour(control, backdrop, 12), f"pixel {control}, desktop {backdrop}"):
        return

    prog, bubble = harness.start_with_bubble(t)
    if bubble is None:
        return
    windows = xwin.program_windows(prog.pid)
    t.equal("the bubble's shadow hint asks for none", shadow_hint(bubble), "0")
    t.equal("the HUD's shadow hint asks for none", shadow_hint(windows.get("hud")), "0")
    t.equal("the panel's shadow hint asks for one", shadow_hint(windows.get("panel")), "1")

    t.equal("the bubble is at its place", xwin.outer_rect(bubble), BUBBLE)
    # Let the page paint, so a late shadow or a black background would show.
    xwin.wait_for(lambda: not xwin.close_colour(
        xwin.screenshot(rect=BUBBLE).pixel(36, 36), backdrop, 24), timeout=20, interval=0.3)
    image = xwin.screenshot()
    xwin.screenshot(harness.artifact("bubble-with-compositor-shadows.png"))
    for where, (x, y) in points_outside(BUBBLE).items():
        pixel = image.pixel(x, y)
        t.check(f"the desktop keeps its colour {where} the bubble", xwin.close_colour(pixel, backdrop),
                f"pixel {pixel} at {x},{y}, desktop {backdrop}")
    shaded = {name: image.pixel(x, y) for name, (x, y) in corners(BUBBLE).items()
              if not xwin.close_colour(image.pixel(x, y), backdrop)}
    if not shaded:
        t.check("the desktop shows unshaded through the bubble's corners", True)
    else:
        print(f"         XFAIL the desktop shows unshaded through the bubble's corners: {shaded}, desktop "
              f"{backdrop}; xcompmgr -c shades every window that is not of the desktop type")


if __name__ == "__main__":
    harness.run(test)
