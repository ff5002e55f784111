"""The session's desktop as a user reaches it: key presses, the pointer,
screenshots and the focused window, whichever desktop session.sh started.

On an X server desktop (openbox or Xfce on Xvfb) input is XTest through
xdotool and pictures come from the root window. On GNOME Shell the programs
run on XWayland, whose root window shows nothing and whose fake input would
bypass the compositor: input goes through the compositor's virtual keyboard
and pointer, pictures through its screenshot service (gnome_shell.py)."""

import os
import subprocess
import tempfile
import time

import xwin

KIND = os.environ.get("IXEL_E2E_DESKTOP", "")


class XDesktop:
    def key(self, *keys, hold=0.03):
        """Presses keys ("ctrl", "shift", "j") together, as one chord."""
        names = [{"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}.get(k, k) for k in keys]
        subprocess.run(["xdotool", "keydown", *names, "sleep", str(hold), "keyup", *reversed(names)],
                       check=True, timeout=10)

    # Without --sync, which waits for the pointer to move and so hangs when
    # it is already there.
    def move_pointer(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.1"], check=True, timeout=10)

    def button(self, down):
        subprocess.run(["xdotool", "mousedown" if down else "mouseup", "1"], check=True, timeout=10)

    def click(self, x, y):
        self.move_pointer(x, y)
        subprocess.run(["xdotool", "click", "1"], check=True, timeout=10)

    def picture(self, rect):
        return xwin.screenshot(rect=rect)

    def save(self, path, rect=None):
        xwin.screenshot(path, rect)

    def focused_title(self):
        wid = xwin.active_window()
        return xwin.title(wid) if wid else None

    def close(self):
        pass


class GnomeDesktop:
    def __init__(self):
        import gnome_shell
        self.shell = gnome_shell.Compositor()
        self.shell.leave_overview()
        self.folder = tempfile.mkdtemp(prefix="shots-", dir=os.environ.get("IXEL_E2E_DIR"))
        self.count = 0

    def key(self, *keys, hold=0.03):
        self.shell.key(*keys, hold=hold)

    def move_pointer(self, x, y):
        self.shell.move_pointer(x, y)
        time.sleep(0.05)

    def button(self, down):
        self.shell.button(down)

    def click(self, x, y):
        self.shell.click(x, y)

    def picture(self, rect):
        self.count += 1
        path = os.path.join(self.folder, f"{self.count}.png")
        if not self.shell.screenshot(path, rect):
            raise RuntimeError(f"the shell took no screenshot of {rect}")
        import gi
        gi.require_version("GdkPixbuf", "2.0")
        from gi.repository import GdkPixbuf
        pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
        os.unlink(path)
        return xwin.Image(pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride(),
                          pixbuf.get_n_channels(), pixbuf.get_pixels())

    def save(self, path, rect=None):
        self.shell.screenshot(path, rect)

    def focused_title(self):
        return self.shell.focused_title()

    def close(self):
        self.shell.close()


def open_desktop():
    return GnomeDesktop() if KIND == "gnome" else XDesktop()


def distinct_frames(desktop, rect, seconds):
    """How many different pictures rect showed over `seconds`."""
    return xwin.watch_frames(rect, seconds, grab=desktop.picture).distinct
