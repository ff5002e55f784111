#!/usr/bin/python3
"""The caption HUD as the X server shows it, over a coloured desktop: shown
by the dashboard's `ixel-cmd-set-hud` beside the bubble, it follows the
dashboard's `ixel-hud` messages (status dot green, amber, cyan for
listening, thinking, speaking; a "You:" line; the reply), shows a long reply
on two lines at most, and keeps its content while hidden. Screenshots are
kept as artefacts."""

import time

import harness
import xwin
from harness import Dashboard, Program

BACKGROUND = "#3050a0"
HUD_RECT = (1026, 474, 380, 132)  # beside the bubble at (1180, 620), scale 1
AWAY = (300, 300)

# Window pixels: the card has an 8 px margin, a 1 px border and 12/14 px of
# padding; the status dot sits at the start of the first row.
CONTENT_X = (8 + 1 + 14, 380 - 8 - 1 - 14)
CARD_Y = (8 + 1, 132 - 8 - 1)
DOT_AREA = (20, 14, 16, 24)
CARD_PROBE = (190, 120)  # inside the card's bottom padding: plain card

LONG_REPLY = ("Here is a long answer that goes on and on about the weather, the wind, the clouds over "
              "the hills, the rain that may come in the evening, the temperature tomorrow morning and "
              "what to wear when you go out, so that it cannot possibly fit on two lines of the caption.")
SHORT_REPLY = "Sunny, 22 degrees."
YOU_TEXT = "What's the <b>weather</b> like?"


def card_colour(background):
    """rgba(10,14,30,0.82) over the background."""
    return tuple(round(0.82 * c + 0.18 * b) for c, b in zip((10, 14, 30), background))


def dot_hue(image):
    """'green', 'amber', 'cyan' or None: the hue of the most saturated pixel
    around the status dot."""
    x0, y0, w, h = DOT_AREA
    best = max((image.pixel(x, y) for x in range(x0, x0 + w) for y in range(y0, y0 + h)),
               key=lambda p: max(p) - min(p))
    r, g, b = best
    if max(best) - min(best) < 60:
        return None
    if g > r + 50 and g > b + 30:
        return "green"
    if r > g + 25 and g > b + 40:
        return "amber"
    if g > r + 60 and b > r + 60 and abs(g - b) < 70:
        return "cyan"
    return None


def is_ink(p):
    return min(p) > 90


def text_bands(image):
    """Runs of rows of the card (window y, first and last row) that hold text."""
    bands, start = [], None
    for y in range(*CARD_Y):
        inked = any(is_ink(image.pixel(x, y)) for x in range(*CONTENT_X))
        if inked and start is None:
            start = y
        elif not inked and start is not None:
            bands.append((start, y - 1))
            start = None
    if start is not None:
        bands.append((start, CARD_Y[1] - 1))
    return bands


def rightmost_ink(image, band):
    xs = [x for x in range(*CONTENT_X) for y in range(band[0], band[1] + 1) if is_ink(image.pixel(x, y))]
    return max(xs) if xs else None


def wait_hud(predicate, timeout=10):
    """Screenshots of the HUD until predicate(image) holds; (held, last image)."""
    deadline = time.monotonic() + timeout
    while True:
        image = xwin.screenshot(rect=HUD_RECT)
        if predicate(image):
            return True, image
        if time.monotonic() >= deadline:
            return False, image
        time.sleep(0.1)


def test(t):
    harness.require_test_dashboard()
    # A desktop-type window of one colour under everything: the compositor
    # ignores the root window's own background colour.
    xwin.start_helper_window("backdrop", BACKGROUND)
    background = xwin.parse_colour(BACKGROUND)
    card = card_colour(background)
    xwin.move_pointer(*AWAY)

    dash = Dashboard()
    since = dash.mark()
    prog = Program().start()
    hud = xwin.wait_for_role("hud", timeout=30, pid_=prog.pid)
    if not t.check("the HUD window exists", hud is not None):
        return
    if not harness.dashboard_listens(t, dash, since):
        return

    def emit(event, payload=None):
        result = dash.act("emit", event=event, payload=payload)
        if not result.get("ok"):
            raise RuntimeError(f"the dashboard could not emit {event}: {result}")

    emit("ixel-cmd-set-hud", True)
    t.check("ixel-cmd-set-hud true maps the HUD", xwin.wait_viewable(hud, 10))
    rect = xwin.wait_for(lambda: xwin.outer_rect(hud) == HUD_RECT, timeout=5)
    t.equal("the HUD sits beside the bubble", xwin.outer_rect(hud), HUD_RECT)
    painted, image = wait_hud(lambda im: xwin.close_colour(im.pixel(*CARD_PROBE), card, 12), timeout=30)
    t.check("the HUD page draws its dark card", painted,
            f"pixel {image.pixel(*CARD_PROBE)}, expected about {card}")
    if not rect or not painted:
        xwin.screenshot(harness.artifact("hud-not-ready.png"))
        return
    corner = image.pixel(1, 1)
    t.check("the desktop shows through the HUD's corner (outside the card)",
            xwin.close_colour(corner, background, 40), f"corner {corner}, desktop {background}")

    # --- messages: dot colour, text lines -------------------------------------------------
    cases = [
        ("listening", [{"type": "reset"}, {"type": "state", "state": "listening"}], "green", 1),
        ("you", [{"type": "you", "text": YOU_TEXT}], "amber", 2),
        ("reply", [{"type": "reply", "text": SHORT_REPLY}], "cyan", 3),
        ("long-reply", [{"type": "reply_set", "text": LONG_REPLY}], "cyan", 4),
    ]
    for name, messages, hue, lines in cases:
        for message in messages:
            emit("ixel-hud", message)
        shown, image = wait_hud(lambda im, hue=hue, lines=lines: dot_hue(im) == hue
                                and len(text_bands(im)) == lines)
        xwin.screenshot(harness.artifact(f"hud-{name}.png"),
                        rect=(HUD_RECT[0] - 16, HUD_RECT[1] - 16, HUD_RECT[2] + 32, HUD_RECT[3] + 32))
        t.check(f"{name}: {hue} dot and {lines} line(s) of text", shown,
                f"dot {dot_hue(image)}, text rows {text_bands(image)}")

    # The long reply: two lines, both full up to the right edge (the second
    # ending in the ellipsis), nothing of a third line in the card below.
    bands = text_bands(image)
    if t.equal("long reply: the card holds label, you line and two reply lines", len(bands), 4):
        first, second = bands[2], bands[3]
        height = first[1] - first[0] + 1
        t.check("long reply: the two reply lines are one line height apart",
                16 <= second[0] - first[0] <= 22, bands)
        t.check("long reply: each line is one line of text high", height <= 19
                and second[1] - second[0] + 1 <= 19, bands)
        t.check("long reply: the first line runs to the right edge",
                (rightmost_ink(image, first) or 0) >= CONTENT_X[1] - 40, rightmost_ink(image, first))
        t.check("long reply: the second line runs to the right edge (cut with an ellipsis)",
                (rightmost_ink(image, second) or 0) >= CONTENT_X[1] - 40, rightmost_ink(image, second))
        below = [y for y in range(second[1] + 1, CARD_Y[1])
                 if any(is_ink(image.pixel(x, y)) for x in range(*CONTENT_X))]
        t.check("long reply: no third line shows below", not below, below[:5])

    # --- hidden and shown again: the page keeps its content ------------------------------------
    before = text_bands(image)
    emit("ixel-cmd-set-hud", False)
    t.check("ixel-cmd-set-hud false hides the HUD", xwin.wait_for(lambda: not xwin.is_viewable(hud), 10))
    emit("ixel-cmd-set-hud", True)
    t.check("ixel-cmd-set-hud true shows it again", xwin.wait_viewable(hud, 10))
    kept, image = wait_hud(lambda im: text_bands(im) == before and dot_hue(im) == "cyan")
    t.check("the HUD shows the same captions after hiding", kept, f"{text_bands(image)} vs {before}")
    xwin.screenshot(harness.artifact("hud-reshown.png"), rect=HUD_RECT)

    emit("ixel-hud", {"type": "reset"})
    cleared, image = wait_hud(lambda im: len(text_bands(im)) == 1 and dot_hue(im) == "green")
    t.check("reset: only the label row is left, dot green", cleared, text_bands(image))
    xwin.screenshot(harness.artifact("desktop.png"))


if __name__ == "__main__":
    harness.run(test)
