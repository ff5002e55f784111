#!/usr/bin/python3
"""A killed engine process takes no window with it. The program's local pages
(bubble and HUD) share one web process and the dashboard has its own; each is
killed with SIGKILL in turn and the page it carried comes back: the dashboard
loads afresh and answers again while the bubble keeps its look; the bubble
stays mapped and shows the idle look again (it was "thinking"), follows new
states, and the HUD still shows, hides and follows its captions. Last, the
program itself is killed with SIGKILL and none of its engine processes
(web or network) outlives it. Screenshots are kept as artefacts."""

import json
import os
import signal
import subprocess
import time

import harness
import xwin
from harness import Dashboard
from test_bubble_window import capture_look
from test_hud_window import dot_hue

BACKGROUND = "#3050a0"
BUBBLE = (1180, 620)
SIZE = 72
AWAY = (300, 300)  # pointer parking place, far from the bubble (no hover look)
WEB_PROCESS = "WebKitWebProces"   # /proc comm is cut to 15 characters
ENGINE_PREFIX = "WebKit"          # web and network processes alike


def process_state(pid):
    """(command name, state letter, process group) of a process, or None when
    it is gone."""
    st = harness.proc_stat(pid)
    if st is None:
        return None
    name, fields = st
    return name, fields[0], int(fields[2])


def running_as(pid, name):
    """Whether pid is still a running (not zombie) process of that name."""
    st = process_state(pid)
    return st is not None and st[0] == name and st[1] not in "ZX"


def engine_processes(prog):
    """{pid: command name} of the program's engine helper processes."""
    found = {}
    for pid in prog.tree():
        name = harness.command_name(pid)
        if pid != prog.pid and name and name.startswith(ENGINE_PREFIX):
            found[pid] = name
    return found


def engine_processes_of_group(pgid):
    """Running engine processes in the program's process group (its children
    keep the group when they are re-parented), {pid: name}."""
    found = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        st = process_state(int(entry))
        if st and st[2] == pgid and st[1] not in "ZX" and st[0].startswith(ENGINE_PREFIX):
            found[int(entry)] = st[0]
    return found


class Panel:
    """The dashboard page, reached through the test server. A killed page's
    pending request for work stays open on the server for up to 20 s and may
    take one queued action with it, so every action here is safe to repeat
    and is tried again when it gets no answer."""

    def __init__(self, dash):
        self.dash = dash

    def eval(self, code, tries=4, timeout=15):
        for _ in range(tries):
            try:
                return self.dash.eval(code, timeout=timeout)
            except TimeoutError:
                continue
        return {"ok": False, "error": f"no answer in {tries} tries"}

    def emit(self, event, payload):
        return self.eval(f"ixel.emit({json.dumps(event)}, {json.dumps(payload)}).then(() => true)")


def bubble_rect():
    return (*BUBBLE, SIZE, SIZE)


def shot(name, rect):
    x, y, w, h = rect
    xwin.screenshot(harness.artifact(name), rect=(x - 16, y - 16, w + 32, h + 32))


def set_look(t, panel, look, what):
    """Sends a state from the dashboard and awaits its look on the bubble."""
    sent = panel.emit("ixel-cmd-set-state", look)
    shown, _image, visor, whole = capture_look(bubble_rect(), look, timeout=20)
    return t.check(f"{what}: the bubble shows '{look}'", sent.get("ok") and shown,
                   f"emit {sent}, visor {visor}, window {whole}")


def which_page_reloads(dash, since, timeout=60):
    """After a kill: "dashboard" when the dashboard reports a fresh load,
    "local" when the bubble (left "thinking") shows the idle look again,
    None when neither happens in time. Only the page whose engine died
    reloads, so the first sign decides."""
    deadline = time.monotonic() + timeout
    while True:
        if dash.reports(since=since, client="dashboard", kind="loaded"):
            return "dashboard"
        if capture_look(bubble_rect(), "idle", timeout=0)[0]:
            return "local"
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.2)


def check_dashboard_back(t, dash, panel, since):
    t.check("dashboard engine killed: a fresh 'loaded' report arrives",
            dash.wait_report("loaded", since=since, timeout=60) is not None)
    answer = panel.eval("ixel.call('app.name')")
    t.equal("dashboard engine killed: the reloaded dashboard answers and has the bridge",
            answer.get("value"), "Ixel")
    shown, _image, visor, whole = capture_look(bubble_rect(), "thinking", timeout=5)
    t.check("dashboard engine killed: the bubble keeps its look ('thinking')", shown,
            f"visor {visor}, window {whole}")


def check_local_pages_back(t, dash, panel, since, bubble, hud):
    t.check("local pages' engine killed: the bubble window is still mapped", xwin.is_viewable(bubble))
    shown, _image, visor, whole = capture_look(bubble_rect(), "idle", timeout=30)
    shot("bubble-after-reload.png", bubble_rect())
    t.check("local pages' engine killed: the bubble shows the idle look again", shown,
            f"visor {visor}, window {whole}")
    set_look(t, panel, "listening", "local pages' engine killed: the reloaded bubble follows states")

    if not t.check("the HUD window exists", hud is not None):
        return
    panel.emit("ixel-cmd-set-hud", True)
    t.check("local pages' engine killed: ixel-cmd-set-hud true shows the HUD", xwin.wait_viewable(hud, 15))
    panel.emit("ixel-hud", {"type": "state", "state": "thinking"})

    def amber():
        x, y, w, h = xwin.outer_rect(hud)
        return dot_hue(xwin.screenshot(rect=(x, y, w, h))) == "amber"

    followed = xwin.wait_for(amber, timeout=30, interval=0.2)
    shot("hud-after-reload.png", xwin.outer_rect(hud))
    t.check("local pages' engine killed: the reloaded HUD follows its captions (amber dot)", followed)
    panel.emit("ixel-cmd-set-hud", False)
    t.check("local pages' engine killed: ixel-cmd-set-hud false hides the HUD",
            xwin.wait_for(lambda: not xwin.is_viewable(hud), 15))
    t.equal("local pages' engine killed: the dashboard keeps its page (no fresh load)",
            dash.reports(since=since, client="dashboard", kind="loaded"), [])


def check_nothing_outlives(t, prog):
    engines = engine_processes(prog)
    t.check("the program runs engine processes (web and network)",
            any(n == WEB_PROCESS for n in engines.values()) and
            any(n != WEB_PROCESS for n in engines.values()), engines)
    os.kill(prog.pid, signal.SIGKILL)
    try:
        prog.proc.wait(10)
    except subprocess.TimeoutExpired:
        pass
    t.check("SIGKILL ends the program", not prog.alive())

    def left():
        found = {pid: name for pid, name in engines.items() if running_as(pid, name)}
        found.update(engine_processes_of_group(prog.pid))
        return found

    xwin.wait_for(lambda: not left(), timeout=10, interval=0.2)
    remaining = left()
    t.check("no engine process outlives the killed program (10 s)", not remaining,
            {pid: (name, process_state(pid)) for pid, name in remaining.items()})


def test(t):
    harness.require_test_dashboard()
    # A desktop of one known colour under everything (the compositor does not
    # paint the root window's own background), as the look checks expect.
    subprocess.run(["xsetroot", "-solid", BACKGROUND], check=False)
    xwin.start_helper_window("backdrop", BACKGROUND)
    xwin.move_pointer(*AWAY)

    dash = Dashboard()
    panel = Panel(dash)
    since = dash.mark()
    prog, bubble = harness.start_with_bubble(t)
    if bubble is None:
        return
    if not t.check("the dashboard loads in the panel", dash.wait_report("loaded", since=since, timeout=60)):
        return
    hud = xwin.program_windows(prog.pid).get("hud")

    web = sorted(pid for pid, name in engine_processes(prog).items() if name == WEB_PROCESS)
    if not t.equal("two web processes: one for the local pages, one for the dashboard", len(web), 2):
        return

    seen = []
    for pid in web:
        if not set_look(t, panel, "thinking", f"before killing web process {pid}"):
            shot(f"bubble-before-kill-{pid}.png", bubble_rect())
            return
        since = dash.mark()
        os.kill(pid, signal.SIGKILL)
        t.check(f"web process {pid} is gone after SIGKILL",
                xwin.wait_for(lambda pid=pid: not running_as(pid, WEB_PROCESS), timeout=10, interval=0.1))
        page = which_page_reloads(dash, since)
        if not t.check(f"killing web process {pid} reloads a page", page is not None):
            shot(f"bubble-after-kill-{pid}.png", bubble_rect())
            return
        print(f"web process {pid} carried the {page} page(s)")
        seen.append(page)
        t.check(f"{page} page: the program keeps running", prog.alive())
        if page == "dashboard":
            check_dashboard_back(t, dash, panel, since)
        else:
            check_local_pages_back(t, dash, panel, since, bubble, hud)
    t.equal("one web process carried the local pages, the other the dashboard", sorted(seen),
            ["dashboard", "local"])

    check_nothing_outlives(t, prog)
    xwin.screenshot(harness.artifact("desktop.png"))


if __name__ == "__main__":
    harness.run(test)
