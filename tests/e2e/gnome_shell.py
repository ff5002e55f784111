"""Input, screenshots and the focused window on a GNOME Shell session, asked
of the compositor itself over the session bus.

Key presses and clicks go through a remote-desktop session of the
compositor (a virtual keyboard and pointer), so they reach applications as a
user's would, through the compositor's focus and grabs, not as fake input
inside XWayland. The screenshot and introspection services answer only a
caller that owns one of their allowed names, so the connection owns
them."""

import os
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import xwin  # noqa: E402

REMOTE = "org.gnome.Mutter.RemoteDesktop"
SHELL = "org.gnome.Shell"
# Screenshots are allowed to the first, introspection to the second.
ALLOWED_NAMES = ("org.gnome.Screenshot", "org.freedesktop.impl.portal.desktop.gnome")
BTN_LEFT = 0x110  # the evdev code of the left button
KEYSYMS = {"ctrl": 0xffe3, "shift": 0xffe1, "alt": 0xffe9, "super": 0xffeb, "return": 0xff0d,
           "escape": 0xff1b, "f4": 0xffc1}


def keysym(name):
    name = name.lower()
    return KEYSYMS.get(name, ord(name) if len(name) == 1 else 0)


class Compositor:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        for name in ALLOWED_NAMES:
            self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "RequestName", GLib.Variant("(su)", (name, 4)), None, 0, 5000, None)
        path = self._call(REMOTE, "/org/gnome/Mutter/RemoteDesktop", REMOTE, "CreateSession", None)[0]
        self.session = path
        self._session("Start", None)
        self.pointer = None  # where this session put the pointer
        # A key that changes nothing first: in trials the very first key of a
        # fresh session was sometimes lost.
        self.key("shift")

    def _call(self, name, path, interface, method, args, timeout=10000):
        reply = self.bus.call_sync(name, path, interface, method, args, None, 0, timeout, None)
        return reply.unpack() if reply is not None else ()

    def _session(self, method, args):
        return self._call(REMOTE, self.session, REMOTE + ".Session", method, args)

    def leave_overview(self, settle=3.0):
        """The shell starts in its overview, where windows are only pictures
        that a click does not reach: Escape, once its start-up animation is
        over, leaves it for the desktop."""
        time.sleep(settle)
        self.key("escape")
        time.sleep(0.5)

    def close(self):
        try:
            self._session("Stop", None)
        except GLib.Error:
            pass

    # ---- input -------------------------------------------------------------

    def key_down(self, name, down=True):
        self._session("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym(name), down)))

    def key(self, *names, hold=0.03):
        """Presses the keys in order, holds them, releases them in reverse."""
        for name in names:
            self.key_down(name, True)
        time.sleep(hold)
        for name in reversed(names):
            self.key_down(name, False)

    def move_pointer(self, x, y):
        """Moves the pointer to (x, y) of the screen. Without a screen-cast
        stream the virtual pointer moves only by steps, so each move is the
        step from where this session last put it; the first one starts from
        the bottom-right corner, reached by a step of the screen's size. Not
        the top-left one: that is the shell's hot corner, which opens the
        overview."""
        if self.pointer is None:
            width, height = xwin.screen_size()
            self._session("NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(width), float(height))))
            time.sleep(0.1)
            self.pointer = (width - 1, height - 1)
        dx, dy = x - self.pointer[0], y - self.pointer[1]
        self._session("NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(dx), float(dy))))
        self.pointer = (x, y)
        time.sleep(0.1)

    def button(self, down, button=BTN_LEFT):
        self._session("NotifyPointerButton", GLib.Variant("(ib)", (button, down)))

    def click(self, x, y):
        self.move_pointer(x, y)
        time.sleep(0.1)
        self.button(True)
        time.sleep(0.05)
        self.button(False)

    # ---- what the compositor shows ------------------------------------------

    def screenshot(self, path, rect=None):
        """Writes a PNG of the screen (or of rect: x, y, width, height)."""
        if rect is None:
            ok, _used = self._call(SHELL, "/org/gnome/Shell/Screenshot", SHELL + ".Screenshot", "Screenshot",
                                   GLib.Variant("(bbs)", (False, False, path)))
        else:
            ok, _used = self._call(SHELL, "/org/gnome/Shell/Screenshot", SHELL + ".Screenshot",
                                   "ScreenshotArea", GLib.Variant("(iiiibs)", (*rect, False, path)))
        return ok and os.path.exists(path)

    def windows(self):
        """The compositor's windows: {id: {"title", "wm-class", "has-focus", ...}}."""
        return self._call(SHELL, "/org/gnome/Shell/Introspect", SHELL + ".Introspect", "GetWindows", None)[0]

    def focused_title(self):
        for props in self.windows().values():
            if props.get("has-focus"):
                return props.get("title", "")
        return None

