#!/usr/bin/python3
"""Whose page the panel shows: a framed page of another origin cannot take
the panel's top page over without a user gesture (refused, the dashboard
kept, one warning line), while the dashboard's own script and a click inside
the framed page still move it; off the dashboard a strip above the page
names the page's host (the panel's title too) and "Back to Ixel" returns to
the dashboard; a pop-up's title bar names the host of each page it passes
through first, then the page's title without direction characters (a blob:
page the host of the origin that made it); a framed page of another origin
cannot download without a gesture.
Run in a session started with --dashboard-port 3001: 127.0.0.1:3001 is
another origin of the dashboard's site, localhost:3001 another site."""

import json
import os
from urllib.parse import quote

import harness
import xwin
from harness import Dashboard, Program

HOME = "http://127.0.0.1:3000/dashboard"
PAGE = "/dashboard?autoplay=0&listen=none&client="
SAME_SITE = "http://127.0.0.1:3001"
OTHER_SITE = "http://localhost:3001"
WARNING = "ixel-desktop: warning: "
TITLE = "Ixel"


def log_lines(prog):
    prog.log.flush()
    with open(prog.log.name, errors="replace") as f:
        return f.read().splitlines()


def warnings(prog, kind="refused to let "):
    return [line for line in log_lines(prog) if line.startswith(WARNING + kind)]


def no_referrer_widget(origin, client, target):
    """A framed page that asks for no referrer and moves the top page once loaded."""
    return f"{origin}/files/no-referrer-widget.html?client={client}&to={quote(target)}"


def embed(dash, client, url, since):
    """Puts a framed page over the whole dashboard and waits for it."""
    dash.eval(f"""(() => {{ document.getElementById("widget")?.remove();
        const f = document.createElement("iframe"); f.id = "widget"; f.src = {json.dumps(url)};
        f.style.cssText = "position:fixed;left:0;top:0;width:100%;height:100%;border:0;background:#fff";
        document.body.appendChild(f); return true; }})()""")
    return dash.wait_report("loaded", client=client, since=since, timeout=30) is not None


def dashboard_kept(dash):
    return dash.eval("location.href", timeout=10).get("value") == HOME


# A framed page sets top.location without a gesture: (its origin, where it
# sends the panel, whether its page asks for no referrer, who refuses). The
# engine itself refuses a frame of another site that sends the panel to a
# third site; what it lets through (a target on the dashboard's site) the
# program refuses.
TAKE_OVERS = [
    (SAME_SITE, SAME_SITE + PAGE + "taken-1", False, "program"),
    (OTHER_SITE, HOME + "?autoplay=0&listen=none&client=taken-2", False, "program"),
    (SAME_SITE, SAME_SITE + PAGE + "taken-3", True, "program"),
    (OTHER_SITE, OTHER_SITE + PAGE + "taken-4", False, "engine"),
]


def check_take_overs(t, dash, prog, panel):
    for n, (origin, target, no_referrer, refuser) in enumerate(TAKE_OVERS, 1):
        row = f"take-over {n} ({origin} -> {target.split('client=')[1]})"
        widget = f"widget-{n}"
        since = dash.mark()
        before = len(warnings(prog))
        url = no_referrer_widget(origin, widget, target) if no_referrer else origin + PAGE + widget
        if not t.check(f"{row}: the framed page loads", embed(dash, widget, url, since)):
            continue
        if no_referrer:
            result = {"ok": True}  # it moves the top page by itself
        else:
            result = dash.eval(f"top.location = {json.dumps(target)}; true", client=widget)
        if refuser == "engine":
            t.check(f"{row}: the engine throws at the frame", "SecurityError" in str(result.get("error")), result)
        else:
            t.check(f"{row}: the frame's script runs", result.get("ok"), result)
            said = xwin.wait_for(lambda: warnings(prog)[before:], timeout=15)
            t.check(f"{row}: one warning line says it was refused", said is not None and len(said) == 1, said)
            if said:
                # The engine names the frame even when its page asks for no referrer.
                target_origin = "/".join(target.split("/")[:3])
                t.check(f"{row}: the warning names the frame and the target's origin, never a whole address",
                        f"a frame of {origin} " in said[0] and f" to {target_origin} " in said[0]
                        and target not in said[0], said[0])
        t.check(f"{row}: the dashboard is kept", dashboard_kept(dash))
        t.equal(f"{row}: no strip, the panel's title alone", xwin.title(panel), TITLE)
        t.check(f"{row}: the target page never ran",
                not dash.reports(since=since, client=target.split("client=")[1]))
        dash.eval('document.getElementById("widget").remove(); true')


def show_panel(dash, prog):
    dash.act("call", operation="window.show", args={"label": "panel"})
    return xwin.wait_for(lambda: (lambda w: w if w and xwin.is_viewable(w) else None)(
        xwin.program_windows(prog.pid).get("panel")), timeout=10)


def inner_height(dash, client):
    return dash.eval("window.innerHeight", client=client).get("value") or 0


def check_strip(t, dash, panel, client, label, full_height):
    """The strip names the page's host above it; its "Back to Ixel" button
    (at the strip's far end) loads the dashboard again."""
    expected = f"{TITLE} \u2014 {label}"
    shown = xwin.wait_for(lambda: xwin.title(panel) == expected, timeout=10)
    t.check(f"{client}: the panel's title names the host", shown is not None, xwin.title(panel))
    strip = xwin.wait_for(lambda: (lambda h: full_height - h if 0 < h < full_height else None)(
        inner_height(dash, client)), timeout=10) or 0
    t.check(f"{client}: a strip above the page takes room from it", 20 <= strip <= 80, strip)
    g = xwin.geometry(panel)
    xwin.screenshot(harness.artifact(f"strip-{client}.png"), (g.x, g.y, g.width, max(strip, 1) + 40))
    since = dash.mark()
    xwin.move_pointer(g.x + 10, g.y + g.height - 10)
    xwin.click(g.x + g.width - 40, g.y + max(strip, 2) // 2)
    back = dash.wait_report("loaded", since=since, timeout=30)
    t.check(f"{client}: \"Back to Ixel\" loads the dashboard", back is not None and back.get("url") == HOME, back)
    t.check(f"{client}: on the dashboard the strip is gone",
            xwin.wait_for(lambda: xwin.title(panel) == TITLE, timeout=10) is not None
            and inner_height(dash, "dashboard") == full_height)


def check_dashboard_moves(t, dash, panel):
    full_height = inner_height(dash, "dashboard")
    since = dash.mark()
    dash.act("navigate", url=SAME_SITE + PAGE + "away")
    if t.check("the dashboard's own script moves the panel to another origin",
               dash.wait_report("loaded", client="away", since=since, timeout=30) is not None):
        check_strip(t, dash, panel, "away", "Not secure: 127.0.0.1:3001", full_height)


def check_click_in_frame(t, dash, panel):
    full_height = inner_height(dash, "dashboard")
    since = dash.mark()
    if not t.check("the framed page for the click loads", embed(dash, "clickable", OTHER_SITE + PAGE + "clickable",
                                                                 since)):
        return
    target = OTHER_SITE + PAGE + "clicked"
    dash.eval(f"""document.addEventListener("click", () => {{ top.location = {json.dumps(target)}; }});
                 report("armed"); true""", client="clickable")
    g = xwin.geometry(panel)
    xwin.move_pointer(g.x + 10, g.y + 10)
    xwin.click(g.x + g.width // 2, g.y + g.height // 2)
    if t.check("a click inside the framed page moves the panel",
               dash.wait_report("loaded", client="clicked", since=since, timeout=30) is not None):
        check_strip(t, dash, panel, "clicked", "Not secure: localhost:3001", full_height)


def check_popup_hosts(t, dash, prog, panel):
    since = dash.mark()
    first = HOME + "?autoplay=0&listen=none&client=popup-1"
    dash.eval(f"""document.addEventListener("click", () => {{
                   window.open({json.dumps(first)}, "signin", "width=480,height=560"); }}, {{ once: true }}); true""")
    g = xwin.geometry(panel)
    xwin.move_pointer(g.x + 10, g.y + 10)
    xwin.click(g.x + g.width // 2, g.y + g.height // 2)
    popup = xwin.wait_for_role("popup", timeout=15, pid_=prog.pid)
    if not t.check("a click opens the pop-up", popup is not None and xwin.wait_viewable(popup)):
        return
    # (the page that moves it, where to, the page that arrives, the host its title bar names)
    steps = [
        (None, first, "popup-1", "Not secure: 127.0.0.1:3000"),
        ("popup-1", OTHER_SITE + PAGE + "popup-2", "popup-2", "Not secure: localhost:3001"),
        ("popup-2", OTHER_SITE + "/redirect?to=" + quote(SAME_SITE + PAGE + "popup-3"), "popup-3",
         "Not secure: 127.0.0.1:3001"),
    ]
    for mover, url, arrives, host in steps:
        if mover:
            dash.act("navigate", client=mover, url=url)
        if not t.check(f"the pop-up arrives as {arrives}",
                       dash.wait_report("loaded", client=arrives, since=since, timeout=30) is not None):
            return
        expected = f"{host} \u2014 Test dashboard"
        shown = xwin.wait_for(lambda: xwin.title(popup) == expected, timeout=10)
        t.check(f"{arrives}: its title bar names the host first", shown is not None, xwin.title(popup))
    # A title that turns the text around (right-to-left override) or isolates
    # a false host shows without those characters, after the true host.
    dash.eval('document.title = "\\u202Eelpmaxe.sdrowssap \\u2067accounts.example\\u2069"; true', client="popup-3")
    expected = "Not secure: 127.0.0.1:3001 \u2014 elpmaxe.sdrowssap accounts.example"
    shown = xwin.wait_for(lambda: xwin.title(popup) == expected, timeout=10)
    t.check("a page's direction characters are left out of the title", shown is not None, xwin.title(popup))
    # A page made by the pop-up's page as a blob: the host of the origin that made it.
    dash.eval("""location.href = URL.createObjectURL(new Blob(
                   ["<title>Made here</title><script>setTimeout(() => window.close(), 5000)</script>"],
                   { type: "text/html" })); true""", client="popup-3")
    expected = "Not secure: 127.0.0.1:3001 \u2014 Made here"
    shown = xwin.wait_for(lambda: xwin.title(popup) == expected, timeout=10)
    t.check("a blob: page names the host of the origin that made it", shown is not None, xwin.title(popup))
    xwin.wait_for(lambda: xwin.geometry(popup) is None, timeout=15)


def download_script(name, blob):
    href = 'URL.createObjectURL(new Blob(["payload"], { type: "text/plain" }))' if blob else \
        '"/files/no-referrer-widget.html"'
    return f"""(() => {{ const a = document.createElement("a"); a.href = {href}; a.download = "{name}";
                        document.body.appendChild(a); a.click(); a.remove(); return true; }})()"""


# (the page that downloads, a blob or a file of its server, by a click, saved)
DOWNLOADS = [
    ("widget", False, False, False),
    ("widget", True, False, False),
    ("widget", False, True, True),
    ("dashboard", True, False, True),
]


def check_downloads(t, dash, prog, panel):
    folder = os.path.join(os.environ["HOME"], "Fetched")
    with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOWNLOAD_DIR="$HOME/Fetched"\n')
    since = dash.mark()
    if not t.check("the framed page for downloads loads", embed(dash, "widget", OTHER_SITE + PAGE + "widget", since)):
        return
    for n, (page, blob, click, saved) in enumerate(DOWNLOADS, 1):
        name = f"payload-{n}.txt"
        row = f"download {n} ({page}, {'blob' if blob else 'file'}, {'click' if click else 'script'})"
        before = len(warnings(prog, "refused a download"))
        if click:
            dash.eval(f"""document.addEventListener("click", () => {download_script(name, blob)},
                                                    {{ once: true }}); true""", client=page)
            g = xwin.geometry(panel)
            xwin.move_pointer(g.x + 10, g.y + 10)
            xwin.click(g.x + g.width // 2, g.y + g.height // 2)
        else:
            dash.eval(download_script(name, blob), client=page)
        path = os.path.join(folder, name)
        if saved:
            t.check(f"{row}: saved", xwin.wait_for(lambda: os.path.exists(path), timeout=15) is not None)
            continue
        said = xwin.wait_for(lambda: warnings(prog, "refused a download")[before:], timeout=15)
        t.check(f"{row}: one warning line names the frame", said is not None and len(said) == 1 and
                f"a frame of {OTHER_SITE} " in said[0] + " ", said)
        t.check(f"{row}: nothing saved", not os.path.exists(path), sorted(os.listdir(folder))
                if os.path.isdir(folder) else "no folder")


def test(t):
    harness.require_test_dashboard()
    dash = Dashboard()
    since = dash.mark()
    prog = Program().start()
    if not t.check("the dashboard loads in the panel", dash.wait_report("loaded", since=since, timeout=40)):
        return
    panel = show_panel(dash, prog)
    if not t.check("the panel is shown", panel is not None):
        return
    check_take_overs(t, dash, prog, panel)
    check_dashboard_moves(t, dash, panel)
    check_click_in_frame(t, dash, panel)
    check_popup_hosts(t, dash, prog, panel)
    check_downloads(t, dash, prog, panel)
    t.equal("no other navigation was refused", len(warnings(prog)), 3)
    t.equal("no other download was refused", len(warnings(prog, "refused a download")), 2)
    prog.stop()


if __name__ == "__main__":
    harness.run(test)
