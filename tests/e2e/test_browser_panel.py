#!/usr/bin/python3
"""The panel as a browser window: the dashboard's notifications reach the
desktop's notification service under the program's name and icon, and
activating one brings the panel up, their bodies escaped for the service's
markup; a click in the panel opens the
dashboard's sign-in pop-up (its requested size, over the panel, with a title
bar, named after the panel while its page has no title), whose postMessage reaches the dashboard, whose bridge calls are
refused and which window.close() closes; window.open without a gesture is
blocked; F5 reloads the dashboard (its listeners come back), a key the page
cancels stays the page's, and Ctrl+plus zooms; a download lands in the
user's download folder without overwriting and never as a hidden file, and a
folder that cannot be made is reported with its reason."""

import os
import time

import harness
import notifications
import xwin
from harness import Dashboard

PRODUCT = "Ixel"
ICON = "com.velmor.ixel.desktop"
POPUP_URL = "/dashboard?client=popup&listen=none&autoplay=0"


def panel_shown(pid):
    wid = xwin.program_windows(pid).get("panel")
    return wid is not None and xwin.is_viewable(wid)


def check_notifications(t, dash, prog, record):
    since = dash.mark()
    # The service reads markup in bodies, as desktops' services do: the page's text reaches it escaped.
    shown = dash.eval("""(() => { const n = new Notification("Reminder",
                                                           { body: "Tea is <b>ready</b> & <a href='x:'>hot</a>" });
                                  n.onclick = () => report("notification-click", {});
                                  return Notification.permission; })()""")
    t.equal("the dashboard may notify", shown.get("value"), "granted")
    entry = notifications.wait_notification(record, lambda e: e["summary"] == "Reminder")
    if not t.check("the notification reaches the desktop's service", entry is not None,
                   notifications.recorded(record)):
        return
    t.equal("its body, escaped for the service's markup", entry["body"],
            "Tea is &lt;b&gt;ready&lt;/b&gt; &amp; &lt;a href='x:'&gt;hot&lt;/a&gt;")
    t.equal("under the program's name", entry["app_name"], PRODUCT)
    t.equal("with the program's icon", entry["app_icon"], ICON)
    t.check("the panel is hidden before the click", not panel_shown(prog.pid))
    notifications.activate(entry["id"])
    t.check("activating it brings the panel up",
            xwin.wait_for(lambda: panel_shown(prog.pid), timeout=10) is not None)
    t.check("the page hears the click",
            dash.wait_report("notification-click", since=since, timeout=10) is not None)


def check_popups(t, dash, prog):
    panel = xwin.program_windows(prog.pid)["panel"]
    since = dash.mark()
    dash.eval(f"""window.addEventListener("message", (e) => report("message", {{ data: e.data }}));
                 document.addEventListener("click", () => {{
                   const w = window.open("{POPUP_URL}", "signin", "width=480,height=560");
                   report("opened", {{ opened: w !== null }});
                 }}, {{ once: true }}); true""")
    g = xwin.geometry(panel)
    xwin.click(g.x + g.width // 2, g.y + g.height - 40)
    opened = dash.wait_report("opened", since=since, timeout=10)
    t.check("a click in the panel opens the pop-up", opened is not None and opened["opened"], opened)
    popup = xwin.wait_for_role("popup", timeout=15, pid_=prog.pid)
    if not t.check("the pop-up window appears", popup is not None and xwin.wait_viewable(popup)):
        return
    if not t.check("its page loads", dash.wait_report("start", client="popup", since=since, timeout=20)):
        return
    pg = xwin.geometry(popup)
    t.equal("it has the size its page asked for", (pg.width, pg.height), (480, 560))
    extents = xwin.frame_extents(popup)
    t.check("it has a title bar", extents is not None and extents[2] > 0, extents)
    pc, cc = (g.x + g.width / 2, g.y + g.height / 2), (pg.x + pg.width / 2, pg.y + pg.height / 2)
    t.check("it lies over the panel", abs(pc[0] - cc[0]) < 40 and abs(pc[1] - cc[1]) < 60, (g, pg))
    dash.eval("document.title = ''; true", client="popup")
    t.check("a page without a title leaves the window named after its opener, after its page's host",
            xwin.wait_for(lambda: xwin.title(popup) == "Not secure: 127.0.0.1:3000 \u2014 Ixel", timeout=5),
            xwin.title(popup))
    t.check("it shares the dashboard's session",
            dash.eval("window.opener !== null", client="popup").get("value") is True)

    dash.eval("window.opener.postMessage({ hello: 'from the pop-up' }, '*'); true", client="popup")
    message = dash.wait_report("message", since=since, timeout=10)
    t.check("its postMessage reaches the dashboard", message is not None and message["data"] ==
            {"hello": "from the pop-up"}, message)

    for op, fields in (("invoke", {"command": "toggle_panel_cmd"}),
                       ("call", {"operation": "window.hide", "args": {"label": "panel"}}),
                       ("listen", {"event": "ixel-state"})):
        result = dash.act(op, client="popup", **fields)
        t.check(f"its bridge call {op} is refused", not result["ok"] and "not allowed" in result.get("error", ""),
                result)
    t.check("the panel stayed up", panel_shown(prog.pid))

    dash.eval("setTimeout(() => window.close(), 0); true", client="popup")
    t.check("window.close() closes it", xwin.wait_for(lambda: xwin.geometry(popup) is None, timeout=10) is not None)

    blocked = dash.eval(f"window.open('{POPUP_URL}&blocked=1') === null")
    t.check("window.open without a gesture is blocked", blocked.get("value") is True, blocked)
    time.sleep(1)
    t.check("and opens no window", "popup" not in xwin.program_windows(prog.pid))


def focus(panel):
    """A click on the page gives the panel the keyboard (away from where the
    pointer is: xdotool waits for a move that does not happen otherwise)."""
    g = xwin.geometry(panel)
    xwin.move_pointer(g.x + 10, g.y + 10)
    xwin.click(g.x + g.width // 2, g.y + g.height // 2)


def check_keys(t, dash, prog):
    panel = xwin.program_windows(prog.pid)["panel"]
    focus(panel)
    since = dash.mark()
    xwin.key("F5")
    t.check("F5 reloads the dashboard", dash.wait_report("start", since=since, timeout=15) is not None)
    t.check("its listeners come back", dash.wait_report("listening", since=since, timeout=20) is not None)

    since = dash.mark()
    dash.eval("""document.addEventListener("keydown", (e) => {
                   if (e.key === "F5") { e.preventDefault(); report("page-key", { key: e.key }); } }); true""")
    focus(panel)
    xwin.key("F5")
    t.check("the page sees the F5 it handles", dash.wait_report("page-key", since=since, timeout=10) is not None)
    time.sleep(2)
    t.check("and the dashboard does not reload", not dash.reports(since=since, client="dashboard", kind="start"))

    before = dash.eval("window.innerWidth").get("value")
    focus(panel)
    xwin.key("ctrl+plus")
    after = xwin.wait_for(lambda: (lambda w: w if w and w < before else None)(dash.eval("window.innerWidth")
                                                                                 .get("value")), timeout=10)
    t.check("Ctrl+plus zooms in", after is not None, (before, after))
    xwin.key("ctrl+0")
    t.check("Ctrl+0 resets the zoom",
            xwin.wait_for(lambda: dash.eval("window.innerWidth").get("value") == before, timeout=10) is not None)


DOWNLOAD = """(() => {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([%s], { type: "text/plain" }));
  a.download = %s;
  document.body.appendChild(a); a.click(); a.remove();
  return true; })()"""


def set_download_dir(value):
    """The user's folder settings name the download folder (read at each download)."""
    with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
        f.write(f'XDG_DOWNLOAD_DIR="{value}"\n')


def read_file(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def check_downloads(t, dash, record):
    home = os.environ["HOME"]
    folder = os.path.join(home, "Fetched")
    set_download_dir("$HOME/Fetched")
    # (what the file holds, the name the page suggests, the name it is saved under; the engine
    # itself drops a suggested name's leading dots, the program's rule holds whatever it hands on)
    for content, suggested, name in (("first", "notes.txt", "notes.txt"), ("second", "notes.txt", "notes (1).txt"),
                                     ("hidden", ".profile", "profile")):
        dash.eval(DOWNLOAD % (repr(content), repr(suggested)))
        path = os.path.join(folder, name)
        t.check(f"the download is saved as {name} in the configured folder",
                xwin.wait_for(lambda: read_file(path) == content, timeout=15) is not None,
                sorted(os.listdir(folder)) if os.path.isdir(folder) else "no folder")
        done = notifications.wait_notification(
            record, lambda e: e["summary"] == "Download finished" and e["body"].startswith(name))
        t.check(f"a notification reports {name}", done is not None, notifications.recorded(record))
    t.equal("the first file is not overwritten", read_file(os.path.join(folder, "notes.txt")), "first")
    t.equal("no hidden file is made", [n for n in os.listdir(folder) if n.startswith(".")], [])

    blocker = os.path.join(home, "not-a-folder")
    with open(blocker, "w") as f:
        f.write("x")
    set_download_dir("$HOME/not-a-folder/Fetched")
    dash.eval(DOWNLOAD % (repr("third"), repr("notes.txt")))
    failed = notifications.wait_notification(
        record, lambda e: e["summary"] == "Download failed" and "not-a-folder" in e["body"])
    t.check("a folder that cannot be made is reported with its reason", failed is not None,
            notifications.recorded(record))
    time.sleep(1)
    t.equal("and reported once", sum(1 for e in notifications.recorded(record)
                                     if e["summary"] == "Download failed"), 1)


def test(t):
    harness.require_test_dashboard()
    record = notifications.start_service()
    dash = Dashboard()
    prog, bubble = harness.start_with_bubble(t)
    if not bubble or not harness.dashboard_listens(t, dash, 0):
        return
    check_notifications(t, dash, prog, record)
    if not panel_shown(prog.pid):
        dash.act("call", operation="window.show", args={"label": "panel"})
        xwin.wait_for(lambda: panel_shown(prog.pid), timeout=10)
    check_popups(t, dash, prog)
    check_keys(t, dash, prog)
    check_downloads(t, dash, record)


if __name__ == "__main__":
    harness.run(test)
