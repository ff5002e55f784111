"""Pictures of the pages over a coloured background, with a few pixels
checked that prove each look. Animations are frozen at the start of their
cycles so the pictures are stable (eyes open, robot level)."""

import json
import os

from checks import test
from harness import contact_sheet

BUBBLE = 72
# Pixels inside the lower right of each eye, where its own colour is strongest.
LEFT_EYE = (31, 39)
RIGHT_EYE = (45, 39)
# Visor pixels 4 to 6 px away from the left eye: the speaking glow reaches
# farther than the idle one (near the eye the idle glow is the denser).
GLOW_REACH = [(19, 38), (20, 38), (21, 38), (29, 28), (29, 29), (29, 30)]
# A point on the muted slash, 18 px from the centre along -32 degrees.
ON_SLASH = (51, 26)


def cyan(p):
    r, g, b = p
    return g > r + 60 and b > r + 60


def green(p):
    r, g, b = p
    return g > r + 60 and g > b + 40


def amber(p):
    r, g, b = p
    return r > b + 80 and g > b + 30 and r >= g


def slate(p):
    # #6a6f96, flat
    return all(abs(a - e) <= 24 for a, e in zip(p, (106, 111, 150)))


def red(p):
    r, g, b = p
    return r > 190 and g < 150 and b < 170 and r > g + 80


EYES = {"idle": cyan, "listening": green, "thinking": amber, "speaking": cyan, "muted": slate}


def brightness(p):
    return sum(p) / 3.0


@test("pictures", "bubble_looks")
def _(h, pages, c):
    shots = {}
    for state in ("idle", "listening", "thinking", "speaking", "muted"):
        h.load(pages.bubble, BUBBLE, BUBBLE)
        h.js("__test.deliver('ixel-state', %s)" % json.dumps(state))
        h.wait(100)
        h.js("__test.freeze(0)")
        shots[state] = h.snapshot(os.path.join(pages.pictures, "bubble-%s.png" % state))

    for state, picture in shots.items():
        colour_ok = EYES[state]
        # The muted slash crosses the left eye.
        for where in (RIGHT_EYE,) if state == "muted" else (LEFT_EYE, RIGHT_EYE):
            p = picture.pixel(*where)
            c.true(colour_ok(p), "%s: eye pixel %s is %s" % (state, where, p))
        slash = picture.pixel(*ON_SLASH)
        if state == "muted":
            c.true(red(slash), "muted: slash pixel %s is %s" % (ON_SLASH, slash))
        else:
            c.true(not red(slash), "%s: no slash, pixel %s is %s" % (state, ON_SLASH, slash))
    reach = {s: sum(shots[s].pixel(*p)[1] for p in GLOW_REACH) for s in ("idle", "speaking")}
    c.true(reach["speaking"] > reach["idle"] + 10, "speaking glow reaches farther than idle: %s" % reach)
    # The page paints nothing in the corners: the background shows there.
    bg = tuple(round(v * 255) for v in h.background)
    for state, picture in shots.items():
        p = picture.pixel(0, 71)
        c.true(all(abs(a - b) <= 3 for a, b in zip(p, bg)), "%s: corner %s is background %s" % (state, p, bg))

    # Collapsed: the host resizes the window as the page asks.
    h.load(pages.bubble, BUBBLE, BUBBLE)
    h.js("__test.rightClick(36, 36)")
    size = h.js("__test.callsOf('call', 'window.set_size').map(x => x.args)")
    c.eq(size, [{"width": 14, "height": 56}], "collapse request")
    h.resize(14, 56)
    h.js("__test.freeze(0)")
    tab = h.snapshot(os.path.join(pages.pictures, "bubble-collapsed.png"))
    top, bottom = tab.pixel(7, 3), tab.pixel(7, 52)
    c.true(top[0] > bottom[0] + 20 and bottom[1] > top[1] + 30,
           "tab runs from violet at the top to cyan at the bottom: %s, %s" % (top, bottom))

    order = ["idle", "listening", "thinking", "speaking", "muted"]
    contact_sheet([shots[s] for s in order] + [tab], 4, os.path.join(pages.pictures, "bubble-sheet.png"))


@test("pictures", "hud_long_reply")
def _(h, pages, c):
    h.load(pages.hud, 380, 132, hooks=False)
    for m in ({"type": "you", "text": "what's the weather like <today>?"},
              {"type": "reply", "text": "It is sunny and warm in most of the region this afternoon, with a light breeze"},
              {"type": "reply", "text": "from the west; clouds gather towards the evening and showers may follow overnight."}):
        h.js("__test.deliver('ixel-hud', %s)" % json.dumps(m))
    h.pump(lambda: h.js("document.querySelector('.card').getAnimations().length === 0"), 3.0)
    h.js("__test.freeze(0)")
    picture = h.snapshot(os.path.join(pages.pictures, "hud-long-reply.png"))
    reply = h.js("(r => [r.left, r.top, r.right, r.bottom])(document.getElementById('reply').getBoundingClientRect())")
    inside = picture.pixel(300, 118)
    c.true(brightness(inside) < 70, "card is dark: %s" % (inside,))
    bright = [picture.pixel(x, y) for y in range(int(reply[1]), int(reply[3]))
              for x in range(int(reply[0]), int(reply[2]), 2)]
    c.true(any(brightness(p) > 180 for p in bright), "reply text is drawn")
    # Nothing is drawn below the reply's second line inside the card.
    below = [picture.pixel(x, int(reply[3]) + 2) for x in range(int(reply[0]), int(reply[2]), 2)]
    c.true(all(brightness(p) < 120 for p in below), "no third line")
    dot = picture.pixel(*[round(v) for v in h.js(
        "(r => [r.left + r.width / 2, r.top + r.height / 2])(document.querySelector('.dot').getBoundingClientRect())")])
    c.true(cyan(dot), "speaking dot is cyan: %s" % (dot,))
    contact_sheet([picture], 2, os.path.join(pages.pictures, "hud-sheet.png"))
