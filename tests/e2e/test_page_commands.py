#!/usr/bin/python3
"""The nine host commands called from a local page (the bubble page, through
the engine's remote inspector) over the real bridge, one table: each row is
a call with its arguments, the reply, and what the bubble, panel and HUD
windows show afterwards (and, for some, what else happens: the dashboard
hears the state, the panel has the focus, the default browser is asked to
open an address). The rows run in order on one program."""

import json
import time

import harness
import inspector
import xwin
from harness import Dashboard

INSPECTOR_PORT = 3017
BUBBLE_PAGE = "ixel://localhost/bubble.html"
HIDDEN_STATE = "_NET_WM_STATE_HIDDEN"
OPENED = "https://example.org/docs?page=2#top"

# (command, arguments, reply or ("error", text in it), bubble, panel, HUD, extra check)
ROWS = [
    ("is_panel_hidden", {}, True, "shown", "hidden", "hidden", None),
    ("show_login", {}, None, "shown", "shown", "hidden", "panel focused"),
    ("is_panel_hidden", {}, False, "shown", "shown", "hidden", None),
    ("minimize_panel", {}, None, "shown", "minimized", "hidden", None),
    ("is_panel_hidden", {}, True, "shown", "minimized", "hidden", None),
    ("restore_panel", {}, None, "shown", "shown", "hidden", "panel focused"),
    ("set_hud_cmd", {"visible": True}, None, "shown", "shown", "shown", None),
    ("set_hud_cmd", {"visible": "true"}, ("error", "invalid argument 'visible'"), "shown", "shown", "shown", None),
    ("set_hud_cmd", {"visible": False}, None, "shown", "shown", "hidden", None),
    ("set_ixel_state_cmd", {"state": "thinking"}, None, "shown", "shown", "hidden", ("state", "thinking")),
    ("set_ixel_state_cmd", {}, ("error", "invalid argument 'state'"), "shown", "shown", "hidden", None),
    ("notify_authenticated", {}, None, "shown", "shown", "hidden", ("state", "idle")),
    ("toggle_panel_cmd", {}, None, "shown", "hidden", "hidden", ("listen", True)),
    ("show_login", {}, None, "shown", "hidden", "hidden", None),
    ("toggle_panel_cmd", {}, None, "hidden", "shown", "hidden", ("listen", False)),
    ("open_external", {"url": OPENED}, None, "hidden", "shown", "hidden", ("opened", [OPENED])),
    ("open_external", {"url": "file:///etc/passwd"}, None, "hidden", "shown", "hidden", ("opened", [OPENED])),
    ("toggle_panel_cmd", {}, None, "shown", "hidden", "hidden", ("listen", True)),
    ("Show_login", {}, ("error", "unknown command"), "shown", "hidden", "hidden", None),
]


def shows(wid):
    """What a window shows: shown, minimized or hidden."""
    if xwin.is_viewable(wid):
        return "shown"
    return "minimized" if HIDDEN_STATE in xwin.net_wm_state(wid) else "hidden"


def check_extra(t, what, extra, dash, mark, windows, record):
    kind, expected = extra if isinstance(extra, tuple) else (extra, None)
    if kind == "panel focused":
        t.equal(f"{what}: the panel has the focus", xwin.wait_value(xwin.active_window, windows["panel"]),
                windows["panel"])
    elif kind in ("state", "listen"):
        event = {"state": "ixel-state", "listen": "ixel-listen"}[kind]
        got = dash.wait_report("event", since=mark, timeout=10, match=lambda r: r.get("event") == event)
        t.equal(f"{what}: the dashboard hears {event}", got and got.get("payload"), expected)
    elif kind == "opened":
        t.equal(f"{what}: the addresses handed to the default browser",
                xwin.wait_value(lambda: harness.recorded(record), expected, timeout=5), expected)


def test(t):
    harness.require_test_dashboard()
    record = harness.install_url_recorder()
    dash = Dashboard()
    since = dash.mark()
    prog, bubble = harness.start_with_bubble(t, env=inspector.inspector_env(INSPECTOR_PORT))
    if bubble is None:
        return
    windows = xwin.program_windows(prog.pid)
    if not harness.dashboard_listens(t, dash, since):
        return
    page = inspector.Page(INSPECTOR_PORT, BUBBLE_PAGE)
    try:
        for n, (command, args, reply, bubble_shows, panel_shows, hud_shows, extra) in enumerate(ROWS, 1):
            what = f"{n:2}. {command} {args}"
            mark = dash.mark()
            answer = page.run(f"return await ixel.invoke({command!r}, {json.dumps(args)});")
            if isinstance(reply, tuple):
                t.check(f"{what}: rejected with {reply[1]!r}",
                        not answer.get("ok") and reply[1] in str(answer.get("error")), answer)
            else:
                t.equal(f"{what}: the reply", answer, {"ok": True, "value": reply})
            for label, expected in (("bubble", bubble_shows), ("panel", panel_shows), ("hud", hud_shows)):
                t.equal(f"{what}: the {label} is {expected}",
                        xwin.wait_value(lambda: shows(windows[label]), expected), expected)
            if extra:
                check_extra(t, what, extra, dash, mark, windows, record)
        time.sleep(0.5)
        t.equal("only the http(s) address was handed to the default browser", harness.recorded(record), [OPENED])
    finally:
        page.close()


if __name__ == "__main__":
    harness.run(test)
