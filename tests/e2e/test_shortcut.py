#!/usr/bin/python3
"""Global shortcut: Ctrl+Shift+J shows and hides the panel from anywhere, also
with NumLock or CapsLock on; a held key toggles once and its release does
nothing; when another X client already holds the combination (another
program, or a running copy that a launch without a session bus cannot ask
to show itself), start-up ends abnormally with "Failed to setup app:" and no
tray item appears."""

import os
import subprocess
import time

import harness
import sni
import xwin
from harness import Program

# Another application that holds Control+Shift+J with a passive grab on the
# root window, until it is killed.
GRABBER = r"""
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XStringToKeysym.restype = ctypes.c_ulong
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                       ctypes.c_int, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
code = x.XKeysymToKeycode(d, x.XStringToKeysym(b"j"))
x.XGrabKey(d, code, 0x4 | 0x1, x.XDefaultRootWindow(d), 0, 1, 1)  # ControlMask|ShiftMask, async
x.XSync(d, 0)  # a refused grab would end this process through Xlib's error handler
print("grabbed", flush=True)
while True:
    time.sleep(60)
"""


def panel_shown(pid):
    wid = xwin.program_windows(pid).get("panel")
    return wid is not None and xwin.is_viewable(wid)


def wait_panel(pid, shown, timeout=10):
    return xwin.wait_for(lambda: panel_shown(pid) == shown, timeout=timeout) is not None


def log_text(prog):
    prog.log.flush()
    with open(harness.artifact(f"{prog.name}.log"), errors="replace") as f:
        return f.read()


def check_refused_start(t, what, watcher, name, env=None):
    before = len(watcher.items())
    prog = Program(name=name, env=env).start()
    code = prog.exit_status(60)
    t.check(f"{what}: the program ends abnormally", code is not None and code < 0,
            f"exit status {code}")
    lines = [line for line in log_text(prog).splitlines() if line.startswith("Failed to setup app: ")]
    t.check(f"{what}: one 'Failed to setup app:' report naming the shortcut", len(lines) == 1
            and "Control+Shift+J" in lines[0] and "held by another application" in lines[0], lines)
    time.sleep(1)
    t.equal(f"{what}: no tray item registered", len(watcher.items()), before)
    prog.stop()


def test(t):
    watcher = sni.start_watcher(os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "sni-items.txt"))
    try:
        prog = Program().start()
        # The tray comes after the shortcut in the setup step: once it is
        # there, the shortcut is registered.
        if not t.check("the program finishes its setup (tray item)", watcher.wait_item(timeout=40) is not None,
                       f"alive: {prog.alive()}"):
            return
        bubble = xwin.wait_for_role("bubble", timeout=10, pid_=prog.pid)
        t.check("the panel starts hidden", not panel_shown(prog.pid))

        for lock in (None, "Num_Lock", "Caps_Lock"):
            with_lock = f" with {lock} on" if lock else ""
            if lock:
                xwin.key(lock)
            xwin.key("ctrl+shift+j")
            t.check("Ctrl+Shift+J brings the panel up" + with_lock, wait_panel(prog.pid, True))
            xwin.key("ctrl+shift+j")
            t.check("Ctrl+Shift+J again puts it away" + with_lock, wait_panel(prog.pid, False))
            t.check("and the bubble is back" + with_lock, bubble is not None and xwin.wait_viewable(bubble, 10))
            if lock:
                xwin.key(lock)

        # Held long past the server's auto-repeat delay: one toggle, and the
        # release changes nothing.
        subprocess.run(["xdotool", "keydown", "ctrl+shift+j"], check=True)
        time.sleep(1.5)
        shown_while_held = wait_panel(prog.pid, True, timeout=3)
        time.sleep(0.5)
        t.check("holding the keys toggles once (panel up)", shown_while_held and panel_shown(prog.pid))
        subprocess.run(["xdotool", "keyup", "ctrl+shift+j"], check=True)
        time.sleep(1.0)
        t.check("releasing the keys does nothing (panel still up)", panel_shown(prog.pid))
        xwin.key("ctrl+shift+j")
        t.check("the next press puts the panel away", wait_panel(prog.pid, False))

        # With a session bus a second launch hands over to the running copy
        # (test_single_instance.py); without one it cannot, and the keys the
        # first copy holds end its start-up.
        check_refused_start(t, "second instance without a session bus while the first runs", watcher,
                            "second-instance", env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/ixel-bus"})
        t.check("the first instance keeps running", prog.alive())
        prog.stop()

        grabber = subprocess.Popen(["/usr/bin/python3", "-c", GRABBER], stdout=subprocess.PIPE, text=True)
        try:
            t.equal("another client holds Ctrl+Shift+J", grabber.stdout.readline().strip(), "grabbed")
            check_refused_start(t, "keys held by another application", watcher, "conflict")
        finally:
            grabber.kill()
            grabber.wait()
    finally:
        watcher.stop()


if __name__ == "__main__":
    harness.run(test)
