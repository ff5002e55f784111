#!/usr/bin/python3
"""Renders the bubble page's first frame as a still picture with alpha.

The page is loaded twice, with the program's engine settings (no hardware
acceleration), over black and over white, every animation held at the start
of its cycle; each pixel's alpha and colour follow from the pair:
    alpha = 1 - (white - black) / 255,  colour = black / alpha.
Writes straight (not premultiplied) RGBA, row by row, at the display's scale
(run under GDK_SCALE=2 for the 2x picture).

  first_frame.py BUBBLE_HTML OUT.rgba     (needs a display: xvfb-run)"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "pages"))

from harness import Harness  # noqa: E402

from gi.repository import WebKit2  # noqa: E402

SIZE = 72


def render(page, background):
    h = Harness(background=background)
    h.view.get_settings().set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
    h.load(page, SIZE, SIZE)
    h.js("__test.freeze(0)")
    picture = h.snapshot()
    h.window.destroy()
    return picture


def still(page):
    """(width, height, straight RGBA bytes) of the page's first frame."""
    black, white = render(page, (0, 0, 0)), render(page, (1, 1, 1))
    out = bytearray()
    for y in range(black.height):
        for x in range(black.width):
            b, w = black.pixel(x, y), white.pixel(x, y)
            alpha = max(0, min(255, 255 - round(sum(wc - bc for wc, bc in zip(w, b)) / 3)))
            colour = [0, 0, 0] if alpha == 0 else [min(255, round(c * 255 / alpha)) for c in b]
            out += bytes(colour + [alpha])
    return black.width, black.height, bytes(out)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    width, height, rgba = still(sys.argv[1])
    with open(sys.argv[2], "wb") as f:
        f.write(rgba)
    print(f"{sys.argv[2]}: {width}x{height}")


if __name__ == "__main__":
    main()
