#!/usr/bin/python3
"""One program per session, reached without a tray: with no StatusNotifier
host at start (no watcher, or a watcher without a host) the program says
once how else to reach it, and its tray item still registers when a host
appears later. A second launch asks the running
copy to bring its panel up (a panel already up is focused) and ends with
status 0 without a window of its own; a frozen running copy makes it report
and end after about 3 s; without a session bus start-up goes on alone. The
launcher's actions, called through org.freedesktop.Application.ActivateAction,
run the tray's items."""

import os
import signal
import subprocess
import time

import harness
import sni
import xwin
from harness import Dashboard, Program
from test_shortcut import log_text, panel_shown, wait_panel
from test_tray import mic_and_state_events

APP_ID = "com.velmor.ixel.desktop"
NO_TRAY = "ixel-desktop: warning: this desktop shows no tray icons; reach Ixel with Ctrl+Shift+J and the " \
          "launcher's actions (Show / hide Ixel, Pause / resume listening, Preview Ixel states, Quit)"
SILENT = "ixel-desktop: error: Ixel is already running but did not answer within 3 s"


def activate_action(name):
    """ActivateAction(name) on the running program, as a launcher calls it."""
    return subprocess.run(["gdbus", "call", "--session", "--dest", APP_ID, "--object-path",
                           "/" + APP_ID.replace(".", "/"), "--method",
                           "org.freedesktop.Application.ActivateAction", name, "[]", "{}"],
                          capture_output=True, text=True, timeout=30)


def lines(prog, text):
    return [line for line in log_text(prog).splitlines() if line == text]


def second_launch(name, env=None):
    """Starts another copy and watches the X server's window list until it
    ends (or 30 s pass). Returns (exit status or None, seconds it ran,
    window ids it had, its output lines)."""
    second = Program(name=name, env=env).start()
    own = set()
    while second.alive() and time.monotonic() - second.started_at < 30:
        own.update(xwin.program_windows(second.pid).values())
        own.update(w for w in xwin.client_list() if xwin.pid(w) == second.pid)
    took = time.monotonic() - second.started_at
    code = second.proc.poll()
    output = log_text(second).splitlines()
    second.stop()
    return code, took, own, output


def wait_set_up(t, prog):
    """The setup step ends with the tray; without a host its notice is the sign."""
    return t.check("the program finishes its setup", xwin.wait_for(lambda: lines(prog, NO_TRAY), timeout=60)
                   is not None, f"alive: {prog.alive()}")


def test(t):
    record = os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "sni-items.txt")
    dash = Dashboard()
    since = dash.mark()
    prog = Program().start()
    watcher = None
    try:
        if not wait_set_up(t, prog):
            return
        bubble = xwin.wait_for_role("bubble", timeout=10, pid_=prog.pid)
        time.sleep(1)
        t.equal("no tray host: the notice is printed once", len(lines(prog, NO_TRAY)), 1)

        watcher = sni.start_watcher(record)
        t.check("a host that appears later gets the tray item", watcher.wait_item(timeout=20) is not None)
        t.check("the panel starts hidden", not panel_shown(prog.pid))

        # --- a second launch --------------------------------------------------
        code, took, own, output = second_launch("second")
        t.equal("second launch: exit status 0", code, 0)
        t.equal("second launch: prints nothing", output, [])
        t.check("second launch: ends at once", took < 10, f"{took:.2f} s")
        t.equal("second launch: no window of its own", sorted(own), [])
        t.check("second launch: the running copy brings its panel up", wait_panel(prog.pid, True))
        t.check("and puts its bubble away", bubble is not None and not xwin.is_viewable(bubble))

        _helper, other = xwin.start_helper_window("focus")
        xwin.activate(other)
        panel = xwin.program_windows(prog.pid).get("panel")
        t.equal("another window has the focus", xwin.active_window(), other)
        code, _, own, _ = second_launch("second-while-shown")
        t.equal("second launch with the panel up: exit status 0", code, 0)
        t.equal("second launch with the panel up: no window of its own", sorted(own), [])
        t.check("the panel stays up and takes the focus",
                xwin.wait_for(lambda: xwin.active_window() == panel, timeout=10) is not None
                and panel_shown(prog.pid), f"active {xwin.active_window()}, panel {panel}")
        _helper.kill()
        _helper.wait()

        # --- the launcher's actions -----------------------------------------------
        done = activate_action("show")
        t.check("action 'show' answers", done.returncode == 0, done.stderr)
        t.check("action 'show' puts the shown panel away", wait_panel(prog.pid, False))
        activate_action("show")
        t.check("action 'show' again brings it up", wait_panel(prog.pid, True))
        activate_action("show")
        wait_panel(prog.pid, False)

        if harness.loads_test_dashboard() and t.check(
                "the dashboard listens to host events",
                dash.wait_report("listening", since=since, timeout=30) is not None):
            mark = dash.mark()
            activate_action("toggle-listen")
            activate_action("toggle-listen")
            t.equal("action 'toggle-listen' twice: mic off, muted, mic on, idle", mic_and_state_events(dash, mark, 4),
                    [("ixel-mic", False), ("ixel-state", "muted"), ("ixel-mic", True), ("ixel-state", "idle")])
            mark = dash.mark()
            activate_action("preview")
            t.equal("action 'preview' plays the states in turn",
                    [e[1] for e in mic_and_state_events(dash, mark, 4, timeout=12)],
                    ["listening", "thinking", "speaking", "idle"])

        done = activate_action("quit")
        t.check("action 'quit' answers", done.returncode == 0, done.stderr)
        code = prog.exit_status(15)
        t.equal("action 'quit' ends the program with exit status 0", code, 0)
        prog.stop()

        # --- a watcher without a host; a frozen running copy -----------------------
        watcher.stop()
        watcher = sni.start_watcher(record, host=False)
        prog = Program(name="frozen").start()
        if not t.check("a new copy starts", watcher.wait_item(timeout=60) is not None):
            return
        t.check("a watcher that has no host: the notice is printed once",
                xwin.wait_for(lambda: lines(prog, NO_TRAY), timeout=10) is not None)
        time.sleep(1)
        t.equal("and only once", len(lines(prog, NO_TRAY)), 1)
        os.kill(prog.pid, signal.SIGSTOP)
        try:
            code, took, own, output = second_launch("beside-frozen")
        finally:
            os.kill(prog.pid, signal.SIGCONT)
        t.check("beside a frozen copy: the launch ends after about 3 s", 2.5 <= took < 10, f"{took:.2f} s")
        t.equal("beside a frozen copy: exit status 1", code, 1)
        t.equal("beside a frozen copy: one line says so", output, [SILENT])
        t.equal("beside a frozen copy: no window of its own", sorted(own), [])
        t.check("the frozen copy runs on once thawed", prog.alive())
        prog.stop()

        # --- no session bus ---------------------------------------------------------
        alone = Program(name="no-bus", env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/ixel-bus"}).start()
        bubble = xwin.wait_for_role("bubble", timeout=60, pid_=alone.pid)
        t.check("without a session bus start-up goes on: the bubble shows",
                bubble is not None and xwin.wait_viewable(bubble, 20))
        time.sleep(3)
        t.check("and the program keeps running", alone.alive(), log_text(alone))
        xwin.key("ctrl+shift+j")
        t.check("its shortcut brings the panel up", wait_panel(alone.pid, True))
        alone.stop()

        # --- a launcher action while the program is not running -------------------
        # The session bus starts the program from its service file (as the
        # package installs it, naming the program under test) and hands the
        # action over once the program holds its id.
        services = os.path.join(os.environ["XDG_DATA_HOME"], "dbus-1", "services")
        os.makedirs(services, exist_ok=True)
        with open(os.path.join(services, APP_ID + ".service"), "w") as f:
            f.write(f"[D-BUS Service]\nName={APP_ID}\nExec={os.environ['IXEL_PROGRAM']}\n")
        done = activate_action("show")
        t.check("an action starts the program that was not running", done.returncode == 0, done.stderr)
        started = xwin.wait_for(lambda: xwin.program_windows().get("panel"), timeout=60)
        t.check("and runs the action once it is set up: the panel comes up",
                started is not None and xwin.wait_viewable(started, 20))
        done = activate_action("quit")
        t.check("action 'quit' ends it", done.returncode == 0
                and xwin.wait_for(lambda: not xwin.program_windows(), timeout=20) is not None, done.stderr)
    finally:
        if watcher:
            watcher.stop()


if __name__ == "__main__":
    harness.run(test)
