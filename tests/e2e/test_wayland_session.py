#!/usr/bin/python3
"""Smoke test of a Wayland session: weston's headless backend with XWayland
instead of the X server of the test session. The program creates its three
windows through XWayland, the bubble is mapped, none of its processes (the
engine's included) opens the Wayland display, and the tray's Quit ends the
program with exit status 0 and no engine process left."""

import os
import re
import shutil
import subprocess
import time

import harness
import sni
import xwin
from harness import Dashboard, Program

SOCKET = "wayland-ixel-test"


def start_weston(log_path):
    """Starts weston headless with XWayland; (process, X display of XWayland)."""
    log = open(log_path, "wb")
    proc = subprocess.Popen(["weston", "--backend=headless-backend.so", "--xwayland", f"--socket={SOCKET}",
                             "--width=1920", "--height=1080", "--idle-time=0"], stdout=log, stderr=log)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and proc.poll() is None:
        with open(log_path, errors="replace") as f:
            found = re.search(r"xserver listening on display (:\d+)", f.read())
        if found:
            return proc, found.group(1)
        time.sleep(0.1)
    return proc, None


def wayland_clients(compositor_pid):
    """The processes with a connection to the compositor (from the socket
    table of `ss`: each connected socket with its peer and owners)."""
    out = subprocess.run(["ss", "-xpn"], capture_output=True, text=True, timeout=10).stdout
    owners, peer_of = {}, {}
    for line in out.splitlines()[1:]:
        fields = line.split()
        if len(fields) < 8:
            continue
        inode, peer = fields[5], fields[7]
        owners[inode] = {int(p) for p in re.findall(r"pid=(\d+)", line)}
        peer_of[inode] = peer
    compositor = {inode for inode, pids in owners.items() if compositor_pid in pids}
    clients = set()
    for inode, pids in owners.items():
        if peer_of[inode] in compositor:
            clients |= pids
    return clients - {compositor_pid}


def test(t):
    missing = [tool for tool in ("weston", "Xwayland") if shutil.which(tool) is None]
    if missing:
        harness.skip(f"missing {', '.join(missing)} (scripts/install-deps.sh --test)")
    weston, display = start_weston(harness.artifact("weston.log"))
    watcher = sni.start_watcher(os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "sni-items.txt"))
    try:
        if not t.check("weston runs with XWayland", display is not None):
            return
        # The X tools of the checks look at XWayland from here on, and the
        # program gets a desktop session's environment: no GDK_BACKEND.
        os.environ["DISPLAY"] = display
        os.environ.pop("GDK_BACKEND", None)
        dash = Dashboard()
        since = dash.mark()
        prog = Program(env={"DISPLAY": display, "WAYLAND_DISPLAY": SOCKET, "XDG_SESSION_TYPE": "wayland"}).start()
        bubble = xwin.wait_for_role("bubble", timeout=60, pid_=prog.pid)
        t.check("the bubble is mapped", bubble is not None and xwin.wait_viewable(bubble, 20),
                f"windows: {xwin.program_windows(prog.pid)}")
        # The bubble shows before the engine has started; the panel and the
        # HUD come once it has.
        xwin.wait_for(lambda: len(xwin.program_windows(prog.pid)) == 3, 20)
        t.equal("the three windows exist", sorted(xwin.program_windows(prog.pid)), ["bubble", "hud", "panel"])

        item = watcher.wait_item(timeout=40)
        if not t.check("the tray item is registered", item is not None, f"alive: {prog.alive()}"):
            return
        service, path = item
        menu = str(sni.item_properties(service, path).get("Menu"))
        quit_id = next((n["id"] for n in sni.menu_layout(service, menu) if n["props"].get("label") == "Quit"), None)
        # The engine's processes set up their display while the pages load.
        if harness.loads_test_dashboard():
            t.check("the panel loads the dashboard", dash.wait_report("loaded", since=since, timeout=40) is not None)
        time.sleep(1.0)
        tree = prog.tree()
        clients = wayland_clients(weston.pid)
        t.check("the Wayland display's clients are seen (XWayland among them)",
                any(harness.command_name(p) == "Xwayland" for p in clients), clients)
        t.equal("no process of the program opens the Wayland display", sorted(clients & set(tree)), [])
        sni.click(service, menu, quit_id)
        try:
            code = prog.proc.wait(20)
        except subprocess.TimeoutExpired:
            code = None
        t.equal("Quit ends the program with exit status 0", code, 0)
        t.check("no engine process outlives it", xwin.wait_for(
            lambda: not [p for p in tree if harness.proc_stat(p) is not None], 10), tree)
    finally:
        watcher.stop()
        weston.terminate()
        weston.wait(10)


if __name__ == "__main__":
    harness.run(test)
