"""Calm idle after each kind of interaction with the bubble: a click that
brings the panel up (the bubble is hidden under the pointer) and the panel
put away, a drag, the states' preview. With the page's quiet time shortened
(its session storage and a reload) calm must come that long after each, and
the calm robot must still move on screen (it blinks and breathes)."""

import time

import desktop_input
import xwin
from test_shortcut import wait_panel
from test_single_instance import activate_action

BUBBLE_PAGE = "ixel://localhost/bubble.html"
TEST_CALM_AFTER_MS = 3000
CALM_TIMEOUT = 15  # seconds: the quiet time and a preview's 5.5 s, with room for a busy machine
# Calm, the robot blinks every 5.2 s (three pictures of it) and breathes a
# step with each blink: watched over a whole blink cycle and more.
MOVING_FRAMES = 3
CALM_FRAME_SECONDS = 6


def shorten_quiet_time(page):
    page.evaluate(f"sessionStorage.setItem('ixel-test-calm-after-ms', '{TEST_CALM_AFTER_MS}'), location.reload(), 0")
    time.sleep(1)


def calm_reader(page):
    def calm():
        try:
            return "calm" in page.evaluate("Array.from(document.getElementById('bubble').classList)")
        except (RuntimeError, OSError):
            return None
    return calm


def away_from(bubble):
    """A point of the screen well away from the bubble (and any top panel)."""
    x, y, w, h = xwin.outer_rect(bubble)
    width, height = xwin.screen_size()
    return (x - 300 if x > width // 2 else x + w + 300), height // 2


def check(t, desktop, page, prog, bubble):
    """Runs the interactions; `page` is the bubble's page through the
    inspector, its quiet time already shortened."""
    calm = calm_reader(page)
    rect = xwin.outer_rect(bubble)
    centre = (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)

    def calm_again(what):
        ok = t.check(f"{what}: calm idle after the quiet time", xwin.wait_value(calm, True, CALM_TIMEOUT) is True)
        if ok:
            frames = desktop_input.distinct_frames(desktop, xwin.outer_rect(bubble), CALM_FRAME_SECONDS)
            t.check(f"{what}: the calm robot still moves on screen", frames >= MOVING_FRAMES,
                    f"{frames} different pictures in {CALM_FRAME_SECONDS} s")
        return ok

    calm_again("at rest")

    # A click: the panel comes up and the bubble goes while the pointer is
    # on it; the pointer moves away and the panel is put away.
    desktop.click(*centre)
    t.check("click: the panel comes up", wait_panel(prog.pid, True))
    desktop.move_pointer(*away_from(bubble))
    activate_action("show")
    t.check("click: the panel put away", wait_panel(prog.pid, False))
    t.check("click: the bubble is back", xwin.wait_viewable(bubble, timeout=10))
    calm_again("click and panel put away")

    # A drag: pressed on the robot, moved, let go, the pointer moved away.
    x, y = centre
    desktop.move_pointer(x, y)
    desktop.button(True)
    for step in range(1, 9):
        desktop.move_pointer(x - 6 * step, y - 4 * step)
        time.sleep(0.03)
    desktop.button(False)
    time.sleep(0.3)
    t.check("drag: full sampling while the bubble is handled", xwin.wait_value(calm, False, 3) is False)
    desktop.move_pointer(*away_from(bubble))
    calm_again("drag")

    # The states' preview: listening, thinking, speaking, idle.
    activate_action("preview")
    t.check("preview: full sampling while it plays", xwin.wait_value(calm, False, 3) is False)
    calm_again("preview")
