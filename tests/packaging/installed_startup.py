#!/usr/bin/python3
"""The installed program starts in a headless desktop session: its bubble
comes up at its configured place and size, its windows carry the class that
the installed desktop entry names in StartupWMClass (so launchers group them
with the entry), and the bubble's window icon is the compiled-in icon.

Runs inside tests/e2e/session.sh with tests/e2e on PYTHONPATH.
Usage: installed_startup.py DESKTOP_ENTRY WINDOW_ICON_RGBA
(IXEL_PROGRAM names the installed executable.)"""

import re
import struct
import subprocess
import sys

import harness
import xwin
from harness import Program


def desktop_key(path, key):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + "="):
                return line.rstrip("\n").split("=", 1)[1]
    return None


def net_wm_icons(wid):
    """The icons of _NET_WM_ICON as {(width, height): [ARGB cardinal, ...]}."""
    out = subprocess.run(["xprop", "-id", str(wid), "-f", "_NET_WM_ICON", "32c", " $0+", "_NET_WM_ICON"],
                         capture_output=True, text=True, timeout=10).stdout
    values = [int(v) for v in re.findall(r"\d+", out.partition(" ")[2])]
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


def rgba_as_argb(path):
    """A raw straight-RGBA file as the ARGB cardinals X11 uses for icons."""
    with open(path, "rb") as f:
        data = f.read()
    return [a << 24 | r << 16 | g << 8 | b for r, g, b, a in struct.iter_unpack("4B", data)]


def test(t):
    desktop_entry, icon_file = sys.argv[1], sys.argv[2]
    prog = Program(name="installed-program").start()
    bubble = xwin.wait_for_role("bubble", timeout=60, pid_=prog.pid)
    if not t.check("the bubble window exists", bubble is not None, f"windows: {xwin.program_windows()}"):
        return
    t.check("the bubble is shown", xwin.wait_viewable(bubble, timeout=15))

    g = xwin.geometry(bubble)
    t.equal("bubble: position", (g.x, g.y), (1180, 620))
    t.equal("bubble: size", (g.width, g.height), (72, 72))

    wm_class = xwin.wm_class(bubble) or ("", "")
    t.equal("window class is the desktop entry's StartupWMClass", wm_class[1],
            desktop_key(desktop_entry, "StartupWMClass"))

    icons = net_wm_icons(bubble)
    t.check("the bubble has a 32x32 window icon", (32, 32) in icons, f"icon sizes: {sorted(icons)}")
    if (32, 32) in icons:
        t.check("the window icon is the compiled-in icon", icons[(32, 32)] == rgba_as_argb(icon_file))

    t.check("the program is still running", prog.alive(), f"exit status {prog.proc.returncode}")
    xwin.screenshot(harness.artifact("installed-startup.png"))


if __name__ == "__main__":
    harness.run(test)
