"""X11 helpers for the end-to-end tests, built on xdotool, xprop, xwininfo
and GDK (screen reads). Window ids are ints; geometry is in physical pixels."""

import hashlib
import os
import re
import subprocess
import time
from collections import namedtuple
from dataclasses import dataclass

PROGRAM_CLASS = "ixel-desktop"


def _run(args, check=True, timeout=10):
    done = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout


def wait_for(predicate, timeout, interval=0.05):
    """Polls predicate() until it returns something truthy; returns that or None."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


def wait_value(read, expected, timeout=10):
    """Polls read() until it returns expected; returns the last value read."""
    last = [None]

    def probe():
        last[0] = read()
        return last[0] == expected

    wait_for(probe, timeout=timeout, interval=0.1)
    return last[0]


# --- properties -------------------------------------------------------------

def xprop(wid, *names):
    """Raw property lines of a window (or of the root with wid None), by name."""
    target = ["-root"] if wid is None else ["-id", str(wid)]
    out = _run(["xprop", *target, *names], check=False)
    props = {}
    for line in out.splitlines():
        m = re.match(r"^([A-Za-z_][A-Za-z0-9_]*)(\([^)]*\))?\s*(=|:)\s?(.*)$", line)
        if m and "not found" not in line and "no such atom" not in line:
            props[m.group(1)] = m.group(4).strip()
    return props


def _strings(value):
    return re.findall(r'"((?:[^"\\]|\\.)*)"', value or "")


def wm_class(wid):
    """(instance, class) or None."""
    parts = _strings(xprop(wid, "WM_CLASS").get("WM_CLASS"))
    return tuple(parts[:2]) if len(parts) >= 2 else None


def role(wid):
    parts = _strings(xprop(wid, "WM_WINDOW_ROLE").get("WM_WINDOW_ROLE"))
    return parts[0] if parts else None


def title(wid):
    props = xprop(wid, "_NET_WM_NAME", "WM_NAME")
    parts = _strings(props.get("_NET_WM_NAME") or props.get("WM_NAME"))
    return parts[0] if parts else None


def pid(wid):
    value = xprop(wid, "_NET_WM_PID").get("_NET_WM_PID")
    return int(value) if value and value.isdigit() else None


def net_wm_state(wid):
    """Set of _NET_WM_STATE atoms, e.g. {"_NET_WM_STATE_ABOVE"}."""
    value = xprop(wid, "_NET_WM_STATE").get("_NET_WM_STATE", "")
    return {atom.strip() for atom in value.split(",") if atom.strip()}


def window_type(wid):
    value = xprop(wid, "_NET_WM_WINDOW_TYPE").get("_NET_WM_WINDOW_TYPE", "")
    return {atom.strip() for atom in value.split(",") if atom.strip()}


def accepts_input(wid):
    """The WM_HINTS input flag: True, False, or None when not set."""
    out = _run(["xprop", "-id", str(wid), "WM_HINTS"], check=False)
    m = re.search(r"Client accepts input or input focus:\s*(\w+)", out)
    return None if not m else m.group(1) == "True"


def frame_extents(wid):
    """(left, right, top, bottom) from _NET_FRAME_EXTENTS, or None."""
    value = xprop(wid, "_NET_FRAME_EXTENTS").get("_NET_FRAME_EXTENTS")
    if not value:
        return None
    numbers = [int(n) for n in re.findall(r"-?\d+", value)]
    return tuple(numbers[:4]) if len(numbers) >= 4 else None


def motif_decorations(wid):
    """The decorations field of _MOTIF_WM_HINTS, or None when not set."""
    value = xprop(wid, "_MOTIF_WM_HINTS").get("_MOTIF_WM_HINTS")
    if not value:
        return None
    numbers = [int(n, 0) for n in re.findall(r"0x[0-9a-fA-F]+|\d+", value)]
    if len(numbers) < 3 or not numbers[0] & 2:
        return None
    return numbers[2]


def active_window():
    value = xprop(None, "_NET_ACTIVE_WINDOW").get("_NET_ACTIVE_WINDOW", "")
    m = re.search(r"0x[0-9a-fA-F]+", value)
    return int(m.group(0), 16) if m else None


def client_list():
    """Windows managed by the window manager (mapped at least once)."""
    value = xprop(None, "_NET_CLIENT_LIST").get("_NET_CLIENT_LIST", "")
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", value)]


# --- geometry and map state ----------------------------------------------------

@dataclass
class Geometry:
    x: int            # absolute upper-left of the client area
    y: int
    width: int
    height: int
    map_state: str    # IsViewable, IsUnMapped or IsUnviewable

    @property
    def viewable(self):
        return self.map_state == "IsViewable"


def geometry(wid):
    """Geometry of a window, or None when it no longer exists."""
    done = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True, timeout=10)
    if done.returncode != 0:
        return None
    fields = dict(re.findall(r"^\s*([A-Za-z -]+):\s*(.*)$", done.stdout, re.M))
    return Geometry(int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                    int(fields["Width"]), int(fields["Height"]), fields["Map State"].strip())


def is_viewable(wid):
    g = geometry(wid)
    return bool(g and g.viewable)


def outer_rect(wid):
    """(x, y, width, height) including the window manager's frame."""
    g = geometry(wid)
    left, right, top, bottom = frame_extents(wid) or (0, 0, 0, 0)
    return (g.x - left, g.y - top, g.width + left + right, g.height + top + bottom)


def screen_size():
    out = _run(["xdpyinfo"])
    m = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", out)
    return int(m.group(1)), int(m.group(2))


# --- finding windows -------------------------------------------------------------

def search(*args):
    """Window ids that `xdotool search ARGS` finds (empty list when none)."""
    out = _run(["xdotool", "search", *args], check=False)
    return [int(line) for line in out.split()]


def program_windows(pid_=None):
    """The program's top-level windows (those with a role), role -> window id.
    With pid_ only windows whose _NET_WM_PID is that process."""
    found = {}
    candidates = set(search("--classname", f"^{PROGRAM_CLASS}$")) | set(search("--class", f"^{PROGRAM_CLASS}$"))
    for wid in sorted(candidates):
        r = role(wid)
        if r is None:
            continue  # GTK's hidden client-leader window has no role
        if pid_ is not None and pid(wid) != pid_:
            continue
        found[r] = wid
    return found


def wait_for_role(window_role, timeout=20, pid_=None):
    """Window id of the program window with that role, once it exists."""
    return wait_for(lambda: program_windows(pid_).get(window_role), timeout, interval=0.1)


def wait_viewable(wid, timeout=10):
    return bool(wait_for(lambda: is_viewable(wid), timeout))


def wait_by_name(name, timeout=10, visible=True):
    """First window whose name matches (xdotool search --sync, bounded by timeout).

    xdotool gives up at once, with no result, when a window it is reading goes
    away during its walk of the tree (a BadWindow error), as happens while a
    freshly started program creates and drops its first windows; such a search
    is run again until the time is up."""
    args = ["xdotool", "search", "--sync"] + (["--onlyvisible"] if visible else []) + ["--name", name]
    deadline = time.monotonic() + timeout
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        try:
            out = subprocess.run(args, capture_output=True, text=True, timeout=left).stdout
        except subprocess.TimeoutExpired:
            return None
        ids = [int(line) for line in out.split()]
        if ids:
            return ids[0]
        time.sleep(0.1)


# --- input --------------------------------------------------------------------------

def click(x, y, button=1):
    _run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)])


def move_pointer(x, y):
    _run(["xdotool", "mousemove", "--sync", str(x), str(y)])


def activate(wid):
    _run(["xdotool", "windowactivate", "--sync", str(wid)], check=False)


def key(*keys, window=None):
    args = ["xdotool", "key"] + (["--window", str(window)] if window else []) + list(keys)
    _run(args)


# --- screenshots ----------------------------------------------------------------------

class Image:
    """Pixels of a screen area; pixel(x, y) -> (r, g, b), relative to the area."""

    def __init__(self, width, height, rowstride, channels, data):
        self.width, self.height = width, height
        self.rowstride, self.channels = rowstride, channels
        self.data = data

    def pixel(self, x, y):
        i = y * self.rowstride + x * self.channels
        return tuple(self.data[i:i + 3])


_gdk = None


def _root_window():
    global _gdk
    if _gdk is None:
        import gi
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk
        _gdk = Gdk
    return _gdk.get_default_root_window()


def screenshot(path=None, rect=None):
    """Grabs the screen, or rect=(x, y, w, h) of it, as the X server shows it
    (composited); saves it as PNG at path when given; returns an Image."""
    root = _root_window()
    if rect is None:
        rect = (0, 0, root.get_width(), root.get_height())
    pixbuf = _gdk.pixbuf_get_from_window(root, *rect)
    if pixbuf is None:
        raise RuntimeError(f"could not read the screen area {rect}")
    if path:
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        pixbuf.savev(path, "png", [], [])
    return Image(pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride(),
                 pixbuf.get_n_channels(), pixbuf.get_pixels())


Frames = namedtuple("Frames", "distinct changes reads")


def watch_frames(rect, seconds, interval=0.05, grab=None):
    """Reads rect=(x, y, w, h) of the screen every `interval` for `seconds`:
    how many different pictures it showed (1 for a still area), how often
    the picture changed from one read to the next, and how many reads.
    grab(rect) reads the pictures when the X server cannot (default: the
    root window)."""
    grab = grab or (lambda area: screenshot(rect=area))
    seen = set()
    previous, changes, reads = None, 0, 0
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        digest = hashlib.sha1(bytes(grab(rect).data)).digest()
        seen.add(digest)
        changes += previous is not None and digest != previous
        previous, reads = digest, reads + 1
        time.sleep(interval)
    return Frames(len(seen), changes, reads)


def parse_colour(text):
    """'#rrggbb' -> (r, g, b)."""
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def close_colour(a, b, tolerance=8):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


# --- helper windows ----------------------------------------------------------------------

HERE = os.path.dirname(os.path.abspath(__file__))


def start_helper_window(kind, *args, name=None):
    """Starts tests/e2e/helper_window.py (a plain GTK window) and returns
    (process, window id) once the window is viewable."""
    name = name or f"ixel-e2e-{kind}-{os.getpid()}-{time.monotonic_ns()}"
    proc = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "helper_window.py"),
                             kind, name, *args],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wid = wait_by_name(f"^{re.escape(name)}$", timeout=15)
    if wid is None or not wait_viewable(wid):
        proc.kill()
        raise RuntimeError(f"helper window {kind} did not appear: {proc.stderr.read().decode()}")
    return proc, wid


_COMPOSITED = """
import sys, gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk
screen = Gdk.Screen.get_default()
sys.exit(0 if screen is not None and screen.is_composited() else 1)
"""


def composited():
    """Whether a compositing manager runs on the screen, as GTK sees it."""
    return subprocess.run(["/usr/bin/python3", "-c", _COMPOSITED]).returncode == 0


def start_compositor(*args):
    """Starts xcompmgr and returns its process once the screen is composited."""
    proc = subprocess.Popen(["xcompmgr", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not wait_for(composited, timeout=15, interval=0.1):
        raise RuntimeError("xcompmgr did not take over the screen")
    return proc


def stop_compositor(proc):
    """Stops a compositing manager started by start_compositor and waits
    until the screen is no longer composited."""
    proc.terminate()
    proc.wait(10)
    if not wait_for(lambda: not composited(), timeout=15, interval=0.1):
        raise RuntimeError("the screen stayed composited")
