#!/usr/bin/python3
"""The bubble kept on screen all day.

Unseen: when the screensaver runs (its ActiveChanged signal, both the
freedesktop and the GNOME name), the display is blanked (the X server's
screen saver; Xvfb has no DPMS), or a full-screen window covers the bubble,
its page is told it is hidden and the local pages' engine process goes
quiet; on return (also when the screensaver leaves the bus without a word)
the page is visible again at once, shows the state that arrived meanwhile,
and the robot moves on screen. A screensaver that comes onto the bus
already running hides the page too, though it announces nothing.

Calm idle: with the page's quiet time shortened (through its session
storage and a reload), the loops go calm, also while a screensaver runs,
keep moving on screen once it ends, and leave calm on hover and on a state
event; calm comes back after a click that brings the panel up (the bubble
hidden under the pointer) and the panel put away, after a drag and after
the states' preview (calm_after.py)."""

import subprocess
import time

import calm_after
import desktop_input
import harness
import inspector
import xwin
from bench_startup import cpu_by_process, local_pages_process
from screensaver import FREEDESKTOP, GNOME, ScreenSaver

INSPECTOR_PORT = 3019
BUBBLE_PAGE = calm_after.BUBBLE_PAGE
QUIET_PERCENT = 1.0   # of one core, local pages' process, while unseen
QUIET_SECONDS = 5
# The robot is seen moving: this many different pictures of the bubble in
# FRAME_SECONDS (a frozen robot shows one; full sampling about five a
# second); calm, over CALM_FRAME_SECONDS.
MOVING_FRAMES = calm_after.MOVING_FRAMES
FRAME_SECONDS = 3
CALM_FRAME_SECONDS = calm_after.CALM_FRAME_SECONDS


def run_x(*args):
    subprocess.run(args, check=True, timeout=10)


def test(t):
    dash = harness.Dashboard()
    since = dash.mark()
    prog, bubble = harness.start_with_bubble(t, env=inspector.inspector_env(INSPECTOR_PORT))
    if bubble is None or not harness.dashboard_listens(t, dash, since):
        return
    page = inspector.Page(INSPECTOR_PORT, BUBBLE_PAGE)
    local = local_pages_process(prog.tree())
    t.check("the local pages' engine process is found", local is not None)

    def visibility():
        return page.evaluate("document.visibilityState")

    def looks():
        return page.evaluate("Array.from(document.getElementById('bubble').classList).sort()")

    freedesktop = ScreenSaver(*FREEDESKTOP)
    gnome = ScreenSaver(*GNOME)
    cover = {}
    late = {}

    def screensaver_arrives_running():
        late["saver"] = ScreenSaver(*GNOME, active=True)

    def cover_bubble():
        cover["proc"], cover["wid"] = xwin.start_helper_window("fullscreen")

    def uncover_bubble():
        cover["proc"].terminate()
        cover["proc"].wait(10)

    # name, makes the bubble unseen, ends that
    cases = [
        ("screensaver (freedesktop)", lambda: freedesktop.active(True), lambda: freedesktop.active(False)),
        ("screensaver (GNOME)", lambda: gnome.active(True), lambda: gnome.active(False)),
        ("screensaver that quits while it runs", lambda: gnome.active(True), gnome.quit),
        ("screensaver that comes onto the bus already running", screensaver_arrives_running,
         lambda: late["saver"].active(False)),
        ("display blanked", lambda: run_x("xset", "s", "activate"), lambda: run_x("xset", "s", "reset")),
        ("covered by a full-screen window", cover_bubble, uncover_bubble),
    ]
    states = ["thinking", "speaking", "muted", "speaking", "listening", "idle"]
    for (name, hide, show), state in zip(cases, states):
        t.check(f"{name}: the page is visible before", xwin.wait_value(visibility, "visible") == "visible")
        hide()
        seen = xwin.wait_value(visibility, "hidden")
        t.check(f"{name}: the page is told it is hidden", seen == "hidden", seen)
        if local:
            time.sleep(1)
            cpu = cpu_by_process([local], QUIET_SECONDS)[local]
            t.check(f"{name}: the local pages' process goes quiet (< {QUIET_PERCENT} % of a core)",
                    cpu < QUIET_PERCENT, f"{cpu:.2f} %")
        dash.act("emit", event="ixel-cmd-set-state", payload=state)
        show()
        seen = xwin.wait_value(visibility, "visible", timeout=3)
        t.check(f"{name}: visible again at once on return", seen == "visible", seen)
        expected = ["bubble"] + ([state] if state != "idle" else [])
        t.equal(f"{name}: the page shows the state sent while unseen", looks(), sorted(expected))
        moving(t, f"{name}: the robot moves on screen again", bubble)

    calm_idle(t, dash, page, bubble, freedesktop)
    calm_after.check(t, desktop_input.open_desktop(), page, prog, bubble)
    page.close()
    prog.stop()


def moving(t, name, bubble, seconds=FRAME_SECONDS):
    frames = xwin.watch_frames(xwin.outer_rect(bubble), seconds).distinct
    t.check(name, frames >= MOVING_FRAMES, f"{frames} different pictures in {seconds} s")


def calm_idle(t, dash, page, bubble, screensaver):
    calm_after.shorten_quiet_time(page)
    calm = calm_after.calm_reader(page)

    # The quiet time runs out while a screensaver runs; the calm robot moves
    # once it ends.
    screensaver.active(True)
    t.check("calm idle after the (shortened) quiet time, the screensaver running",
            xwin.wait_value(calm, True, timeout=15) is True)
    screensaver.active(False)
    t.check("calm: visible again once the screensaver ends",
            xwin.wait_value(lambda: page.evaluate("document.visibilityState"), "visible", timeout=3) == "visible")
    moving(t, "calm: the robot blinks and breathes on screen", bubble, CALM_FRAME_SECONDS)
    x, y, w, h = xwin.outer_rect(bubble)
    xwin.move_pointer(x + w // 2, y + h // 2)
    t.check("hover: full sampling back at once", xwin.wait_value(calm, False, timeout=3) is False)
    xwin.move_pointer(5, 5)
    t.check("calm again once the pointer left", xwin.wait_value(calm, True, timeout=15) is True)
    dash.act("emit", event="ixel-cmd-set-state", payload="listening")
    t.check("a state event: full sampling back at once", xwin.wait_value(calm, False, timeout=3) is False)
    dash.act("emit", event="ixel-cmd-set-state", payload="idle")
    t.check("calm again after idle returns", xwin.wait_value(calm, True, timeout=15) is True)


if __name__ == "__main__":
    harness.run(test)
