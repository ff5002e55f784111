#!/usr/bin/python3
"""Window choreography on the real desktop: a click on the bubble brings the
panel up beside it (outer frame at the computed place, focused, bubble
hidden, `ixel-listen` false); Ctrl+Shift+J puts it away again; the panel and
the HUD go to their computed places for bubbles in other corners too; a
minimized panel is brought up, not put away; closing the panel through the
window manager only hides it; maximizing turns always-on-top off and lets the
panel be minimized, restoring undoes both; `ixel-cmd-set-hud` shows the HUD
without taking the focus; the dashboard may not call host commands or
minimize windows but may hide and show the bubble; a state text reaches the
dashboard unchanged."""

import re
import subprocess
import time

import harness
import xwin
from harness import Dashboard

# Start-up place of the bubble and the places computed from it on the
# 1920x1080 screen at scale 1 (bubble 72 px high, panel 420x700 inside the
# window manager's frame, whose outer size W x H is read once it is framed;
# HUD 380x132):
#   panel: above = 620-12-H < 8, so below = 620+72+12 = 704, held to
#          1080-H-8; x = 1180 (high bound 1920-W-8).
#   HUD:   x = 1180+36-190 = 1026; above = 620-132-14 = 474 >= 8.
BUBBLE = (1180, 620)
BUBBLE_CENTRE = (BUBBLE[0] + 36, BUBBLE[1] + 36)
HUD_OUTER = (1026, 474, 380, 132)
SCREEN = (1920, 1080)


def panel_outer(width, height):
    """The panel's outer top-left beside the bubble at its start place, for
    a framed panel of outer size width x height."""
    return (BUBBLE[0], SCREEN[1] - height - 8)


def places(width, height):
    """More bubble places: (bubble top-left, panel outer top-left, HUD outer top-left)."""
    return [
        # near the bottom-right corner: panel above (900-12-H), pushed left
        # to 1920-W-8; HUD above, pushed left to 1920-380-8
        ((1800, 900), (SCREEN[0] - width - 8, 900 - 12 - height), (1532, 754)),
        # near the top-left corner: both below; HUD x -134 held to 8
        ((20, 100), (20, 184), (8, 184)),
    ]


MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
ABOVE = "_NET_WM_STATE_ABOVE"
HIDDEN = "_NET_WM_STATE_HIDDEN"

# Quotes, backslashes, non-ASCII (accents, CJK, an emoji outside the basic
# plane) and JSON-looking text: must arrive exactly as sent.
STATE_TEXT = 'say "hi" \\ back\\slash \\n não 日本語 🤖 {"a":[1]}'


def viewable(wid):
    return wid is not None and xwin.is_viewable(wid)


def wait_viewable(wid, shown, timeout=10):
    return xwin.wait_for(lambda: viewable(wid) == shown, timeout=timeout) is not None


def minimize_function(wid):
    """Whether the window offers the window manager the minimize function
    (MWM_FUNC_MINIMIZE in _MOTIF_WM_HINTS; no functions field means all)."""
    value = xwin.xprop(wid, "_MOTIF_WM_HINTS").get("_MOTIF_WM_HINTS", "")
    numbers = [int(n, 16) for n in re.findall(r"0x([0-9a-fA-F]+)", value)]
    if len(numbers) < 2 or not numbers[0] & 1:
        return True
    functions = numbers[1]
    return bool(functions & 1) != bool(functions & 8)  # MWM_FUNC_ALL inverts the list


def wmctrl(*args):
    subprocess.run(["wmctrl", *args], check=True, capture_output=True, timeout=10)


def listen_events(dash, since, settle=1.0):
    """Payloads of the ixel-listen events the dashboard received since `since`,
    after waiting `settle` seconds for stragglers."""
    time.sleep(settle)
    # Reports may reach the server out of order; page_seq is the page's own order.
    received = sorted(dash.reports(since=since, client="dashboard", kind="event"), key=lambda r: r.get("page_seq", 0))
    return [r["payload"] for r in received if r.get("event") == "ixel-listen"]


def wait_painted(rect, timeout=30):
    """True once the page inside rect has drawn something in its middle that
    differs from the desktop at its top-left corner."""
    def painted():
        image = xwin.screenshot(rect=rect)
        corner = image.pixel(1, 1)
        return any(not xwin.close_colour(image.pixel(x, y), corner, 24)
                   for x in range(rect[2] // 4, rect[2] * 3 // 4, 3)
                   for y in range(rect[3] // 4, rect[3] * 3 // 4, 3))
    return xwin.wait_for(painted, timeout=timeout, interval=0.3) is not None


def emit(dash, event, payload=None):
    result = dash.act("emit", event=event, payload=payload)
    if not result.get("ok"):
        raise RuntimeError(f"the dashboard could not emit {event}: {result}")


def check_panel_place(t, panel, expected, what):
    """The panel's outer top-left is `expected` (on its first map, once the
    program has seen the frame and placed it again)."""
    seen = xwin.wait_value(lambda: xwin.outer_rect(panel)[:2], expected, timeout=5)
    return t.equal(what, seen, expected)


def check_hud_shown_in_place(t, dash, hud, expected, when):
    active_before = xwin.active_window()
    emit(dash, "ixel-cmd-set-hud", True)
    t.check(f"{when}: ixel-cmd-set-hud true maps the HUD", wait_viewable(hud, True))
    rect = xwin.wait_value(lambda: xwin.outer_rect(hud), expected, timeout=5)
    t.equal(f"{when}: the HUD's outer rectangle is beside the bubble", rect, expected)
    time.sleep(0.5)  # give the window manager time for a focus change it should not make
    active = xwin.active_window()
    t.check(f"{when}: the HUD does not take the focus", active == active_before,
            f"active {active and hex(active)}, before {active_before and hex(active_before)}, hud {hex(hud)}")
    emit(dash, "ixel-cmd-set-hud", False)
    t.check(f"{when}: ixel-cmd-set-hud false hides the HUD", wait_viewable(hud, False))


def test(t):
    harness.require_test_dashboard()
    _helper, other = xwin.start_helper_window("focus")
    xwin.activate(other)

    dash = Dashboard()
    since = dash.mark()
    prog, bubble = harness.start_with_bubble(t)
    if bubble is None:
        return
    windows = xwin.program_windows(prog.pid)
    panel, hud = windows.get("panel"), windows.get("hud")
    if not t.check("the panel and HUD windows exist", panel and hud, windows):
        return
    if not harness.dashboard_listens(t, dash, since):
        return
    t.check("the bubble page has drawn itself", wait_painted((*BUBBLE, 72, 72)))
    t.equal("the other application holds the focus", xwin.active_window(), other)

    # --- HUD while the panel is away (bubble visible) -------------------------------
    check_hud_shown_in_place(t, dash, hud, HUD_OUTER, "panel away")

    # --- a state text travels unchanged ----------------------------------------------
    mark = dash.mark()
    emit(dash, "ixel-cmd-set-state", STATE_TEXT)
    got = dash.wait_report("event", since=mark, timeout=10, match=lambda r: r.get("event") == "ixel-state")
    t.equal("ixel-cmd-set-state: the dashboard's ixel-state listener gets the text exactly",
            got and got.get("payload"), STATE_TEXT)
    emit(dash, "ixel-cmd-set-state", "idle")

    # --- what the dashboard may and may not call ---------------------------------------
    refused = dash.act("invoke", command="toggle_panel_cmd")
    t.check("the dashboard's call of the host command toggle_panel_cmd is refused",
            not refused.get("ok") and "not allowed" in str(refused.get("error")), refused)
    refused = dash.act("call", operation="window.minimize", args={"label": "panel"})
    t.check("the dashboard's window.minimize of the panel is refused",
            not refused.get("ok") and "not allowed" in str(refused.get("error")), refused)
    time.sleep(0.5)
    t.check("neither refused call changed the panel", not viewable(panel)
            and HIDDEN not in xwin.net_wm_state(panel))
    hidden = dash.act("call", operation="window.hide", args={"label": "bubble"})
    t.check("the dashboard may hide the bubble", hidden.get("ok"), hidden)
    t.check("window.hide unmaps the bubble", wait_viewable(bubble, False))
    shown = dash.act("call", operation="window.show", args={"label": "bubble"})
    t.check("the dashboard may show the bubble", shown.get("ok"), shown)
    t.check("window.show maps the bubble again", wait_viewable(bubble, True))
    t.equal("the bubble is still where it started", xwin.outer_rect(bubble), (*BUBBLE, 72, 72))

    # --- a real click on the bubble brings the panel up ----------------------------------
    mark = dash.mark()
    xwin.click(*BUBBLE_CENTRE)
    t.check("a click on the bubble maps the panel", wait_viewable(panel, True, timeout=15))
    outer_size = xwin.outer_rect(panel)[2:]
    panel_at_start = panel_outer(*outer_size)
    check_panel_place(t, panel, panel_at_start, "the panel's outer (frame) top-left is at the computed place, "
                      "the margin kept below its frame")
    t.check("the panel has a frame", (xwin.frame_extents(panel) or (0, 0, 0, 0))[2] > 0,
            xwin.frame_extents(panel))
    t.check("the bubble is hidden", wait_viewable(bubble, False))
    t.check("the panel gets the focus", xwin.wait_value(xwin.active_window, panel, timeout=5) == panel,
            f"active {xwin.active_window()}")
    t.check("the panel floats above other windows", ABOVE in xwin.net_wm_state(panel), xwin.net_wm_state(panel))
    t.equal("the dashboard hears ixel-listen false, once", listen_events(dash, mark), [False])

    # --- the HUD while the panel is up (bubble hidden) -----------------------------------
    check_hud_shown_in_place(t, dash, hud, HUD_OUTER, "panel up")

    # --- Ctrl+Shift+J puts it away ----------------------------------------------------------
    mark = dash.mark()
    xwin.key("ctrl+shift+j")
    t.check("Ctrl+Shift+J unmaps the panel", wait_viewable(panel, False))
    t.check("the bubble is mapped again", wait_viewable(bubble, True))
    t.equal("the bubble is back at its place", xwin.outer_rect(bubble), (*BUBBLE, 72, 72))
    t.equal("the dashboard hears ixel-listen true, once", listen_events(dash, mark), [True])

    # --- other bubble places ------------------------------------------------------------------
    for bubble_at, panel_at, hud_at in places(*outer_size):
        where = f"bubble at {bubble_at}"
        moved = dash.act("call", operation="window.set_position",
                         args={"label": "bubble", "x": bubble_at[0], "y": bubble_at[1]})
        t.check(f"{where}: the dashboard moves the bubble", moved.get("ok"), moved)
        t.equal(f"{where}: the bubble is there",
                xwin.wait_value(lambda: xwin.outer_rect(bubble)[:2], bubble_at, timeout=5), bubble_at)
        check_hud_shown_in_place(t, dash, hud, (*hud_at, 380, 132), where)
        xwin.key("ctrl+shift+j")
        t.check(f"{where}: Ctrl+Shift+J brings the panel up", wait_viewable(panel, True))
        check_panel_place(t, panel, panel_at, f"{where}: the panel's outer top-left")
        xwin.key("ctrl+shift+j")
        t.check(f"{where}: Ctrl+Shift+J puts it away", wait_viewable(panel, False))
        t.check(f"{where}: the bubble comes back", wait_viewable(bubble, True))
    dash.act("call", operation="window.set_position", args={"label": "bubble", "x": BUBBLE[0], "y": BUBBLE[1]})
    t.equal("the bubble is moved back", xwin.wait_value(lambda: xwin.outer_rect(bubble)[:2], BUBBLE, timeout=5),
            BUBBLE)

    # --- a minimized panel is brought up, not put away --------------------------------------
    xwin.key("ctrl+shift+j")
    t.check("Ctrl+Shift+J brings the panel up again", wait_viewable(panel, True))
    check_panel_place(t, panel, panel_at_start, "the panel is beside the bubble again")
    emit(dash, "ixel-cmd-minimize")
    minimized = xwin.wait_for(lambda: HIDDEN in xwin.net_wm_state(panel) and not viewable(panel), timeout=10)
    t.check("ixel-cmd-minimize minimizes the panel", minimized, xwin.net_wm_state(panel))
    mark = dash.mark()
    xwin.key("ctrl+shift+j")
    t.check("the toggle on a minimized panel shows it", wait_viewable(panel, True))
    t.check("and it is no longer minimized",
            xwin.wait_for(lambda: HIDDEN not in xwin.net_wm_state(panel), timeout=5), xwin.net_wm_state(panel))
    # The panel is mapped (minimized) when it is moved here, so the window
    # manager takes the place as asked.
    t.equal("it is placed exactly beside the bubble again",
            xwin.wait_value(lambda: xwin.outer_rect(panel)[:2], panel_at_start, timeout=5), panel_at_start)
    t.check("the bubble stays hidden", not viewable(bubble))
    t.equal("the dashboard hears ixel-listen false (brought up), nothing else", listen_events(dash, mark), [False])

    # --- not minimizable while floating: a minimize by the window manager is undone -------------
    t.check("the floating panel does not offer the minimize function", not minimize_function(panel),
            xwin.xprop(panel, "_MOTIF_WM_HINTS"))
    subprocess.run(["xdotool", "windowminimize", str(panel)], check=True, timeout=10)
    time.sleep(1.0)  # let the window manager act on the request, and the program undo it
    t.check("a minimize by the window manager does not keep the floating panel minimized",
            xwin.wait_for(lambda: viewable(panel) and HIDDEN not in xwin.net_wm_state(panel), timeout=5),
            xwin.net_wm_state(panel))

    # --- maximizing and restoring: always-on-top and minimizable follow --------------------------
    wmctrl("-i", "-r", hex(panel), "-b", "add,maximized_vert,maximized_horz")
    t.check("the window manager maximizes the panel",
            xwin.wait_for(lambda: MAXIMIZED <= xwin.net_wm_state(panel), timeout=10), xwin.net_wm_state(panel))
    t.check("a maximized panel does not float above other windows",
            xwin.wait_for(lambda: ABOVE not in xwin.net_wm_state(panel), timeout=10), xwin.net_wm_state(panel))
    t.check("a maximized panel offers the minimize function",
            xwin.wait_for(lambda: minimize_function(panel), timeout=10), xwin.xprop(panel, "_MOTIF_WM_HINTS"))
    subprocess.run(["xdotool", "windowminimize", str(panel)], check=True, timeout=10)
    t.check("a maximized panel can be minimized",
            xwin.wait_for(lambda: HIDDEN in xwin.net_wm_state(panel) and not viewable(panel), timeout=10),
            xwin.net_wm_state(panel))
    time.sleep(1.0)
    t.check("and it stays minimized", HIDDEN in xwin.net_wm_state(panel) and not viewable(panel),
            xwin.net_wm_state(panel))
    emit(dash, "ixel-cmd-restore")
    t.check("ixel-cmd-restore brings it back", xwin.wait_for(
        lambda: viewable(panel) and HIDDEN not in xwin.net_wm_state(panel), timeout=10), xwin.net_wm_state(panel))
    wmctrl("-i", "-r", hex(panel), "-b", "remove,maximized_vert,maximized_horz")
    t.check("the window manager restores the panel",
            xwin.wait_for(lambda: not MAXIMIZED & xwin.net_wm_state(panel), timeout=10), xwin.net_wm_state(panel))
    t.check("a restored panel floats above other windows again",
            xwin.wait_for(lambda: ABOVE in xwin.net_wm_state(panel), timeout=10), xwin.net_wm_state(panel))
    t.check("a restored panel no longer offers the minimize function",
            xwin.wait_for(lambda: not minimize_function(panel), timeout=10), xwin.xprop(panel, "_MOTIF_WM_HINTS"))

    # --- closing through the window manager only puts it away ---------------------------------
    mark = dash.mark()
    wmctrl("-i", "-c", hex(panel))
    t.check("closing the panel unmaps it", wait_viewable(panel, False))
    t.check("the bubble is mapped again", wait_viewable(bubble, True))
    t.equal("the dashboard hears ixel-listen true, once", listen_events(dash, mark), [True])
    t.check("the panel window still exists", xwin.geometry(panel) is not None)
    starts = dash.reports(since=since, client="dashboard", kind="start")
    t.equal("the dashboard page was loaded once and never again", len(starts), 1)
    t.check("the program is still running", prog.alive(), f"exit status {prog.proc.returncode}")
    xwin.screenshot(harness.artifact("after-close.png"))


if __name__ == "__main__":
    harness.run(test)
