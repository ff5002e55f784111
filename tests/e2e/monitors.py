"""Monitors of the several-monitor test desktop (session.sh --monitors: Xorg
with the dummy driver, outputs DUMMY0-DUMMY15). Each change goes through
xrandr, as a user's display settings would, and is waited for until the X
server reports the new layout."""

import re
import subprocess

import xwin

PRIMARY = "DUMMY0"


def _xrandr(*args):
    subprocess.run(["xrandr", *args], check=True, capture_output=True, text=True, timeout=20)


def layout():
    """{output name: (x, y, width, height)} of the monitors that are on."""
    out = subprocess.run(["xrandr", "-q"], check=True, capture_output=True, text=True, timeout=20).stdout
    return {name: (int(x), int(y), int(w), int(h))
            for name, w, h, x, y in re.findall(r"^(\S+) connected (?:primary )?(\d+)x(\d+)\+(\d+)\+(\d+)", out, re.M)}


def primary():
    out = subprocess.run(["xrandr", "-q"], check=True, capture_output=True, text=True, timeout=20).stdout
    found = re.search(r"^(\S+) connected primary", out, re.M)
    return found and found.group(1)


def _settled(name, expect):
    """Waits until `name` shows `expect` ((x, y, w, h), or None when off)."""
    return xwin.wait_for(lambda: layout().get(name) == expect, timeout=10) is not None


def add(name, width, height, x, y):
    """Switches output `name` on as a width x height monitor at (x, y)."""
    mode = f"{width}x{height}"
    subprocess.run(["xrandr", "--addmode", name, mode], capture_output=True, timeout=20)  # once per output
    _xrandr("--output", name, "--mode", mode, "--pos", f"{x}x{y}")
    return _settled(name, (x, y, width, height))


def remove(name):
    """Switches the monitor off, as unplugging it does."""
    _xrandr("--output", name, "--off")
    return _settled(name, None)


def move(name, x, y):
    at = layout()[name]
    _xrandr("--output", name, "--pos", f"{x}x{y}")
    return _settled(name, (x, y, at[2], at[3]))


def resize(name, width, height):
    """A resolution change of the monitor; its top-left corner stays."""
    at = layout()[name]
    mode = f"{width}x{height}"
    subprocess.run(["xrandr", "--addmode", name, mode], capture_output=True, timeout=20)
    _xrandr("--output", name, "--mode", mode, "--pos", f"{at[0]}x{at[1]}")
    return _settled(name, (at[0], at[1], width, height))


def make_primary(name):
    _xrandr("--output", name, "--primary")
    return xwin.wait_for(lambda: primary() == name, timeout=10) is not None


def shows_wholly(monitor, rect, margin=0):
    """Whether the monitor (x, y, w, h) shows all of rect, `margin` inside its edges."""
    mx, my, mw, mh = monitor
    x, y, w, h = rect
    return x >= mx + margin and y >= my + margin and x + w <= mx + mw - margin and y + h <= my + mh - margin


def arrange(outputs):
    """Sets several monitors at once: {name: (width, height, x, y)}; the others
    keep theirs."""
    args = []
    for name, (width, height, x, y) in outputs.items():
        mode = f"{width}x{height}"
        subprocess.run(["xrandr", "--addmode", name, mode], capture_output=True, timeout=20)
        args += ["--output", name, "--mode", mode, "--pos", f"{x}x{y}"]
    _xrandr(*args)
    return xwin.wait_for(lambda: all(layout().get(n) == (x, y, w, h) for n, (w, h, x, y) in outputs.items()),
                         timeout=10) is not None
