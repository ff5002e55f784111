"""The bubble's still first frame (app/icons/bubble-first-frame-*.rgba),
which the program shows until the page has painted, must be the page's own
first frame: rendered afresh at the display's scale, every pixel within 4
levels per channel (colour premultiplied by alpha, and alpha)."""

import os
import sys

from checks import test

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "pages"))

import first_frame  # noqa: E402

TOLERANCE = 4


def premultiplied(rgba, i):
    a = rgba[i + 3]
    return [round(c * a / 255) for c in rgba[i:i + 3]] + [a]


@test("still", "matches_the_page")
def _(h, pages, c):
    width, height, fresh = first_frame.still(pages.bubble)
    path = os.path.join(ROOT, "app", "icons", "bubble-first-frame-%dx%d.rgba" % (width, height))
    c.true(os.path.isfile(path), "a committed still for %dx%d: %s" % (width, height, path))
    if not os.path.isfile(path):
        return
    with open(path, "rb") as f:
        committed = f.read()
    c.eq(len(committed), len(fresh), "picture size")
    if len(committed) != len(fresh):
        return
    worst, where = 0, None
    for i in range(0, len(fresh), 4):
        diff = max(abs(a - b) for a, b in zip(premultiplied(fresh, i), premultiplied(committed, i)))
        if diff > worst:
            worst, where = diff, ((i // 4) % width, (i // 4) // width)
    c.true(worst <= TOLERANCE, "largest difference %d levels at %s (make it again with "
           "scripts/make-first-frame.sh)" % (worst, where))
