#!/usr/bin/python3
"""The end-to-end harness itself, without the program: the test dashboard's
report and action channel works from a plain web view, across two ports and
into an iframe, and session.sh passes the command's exit status on and leaves
no process behind, not even a detached one. Run in a session started with
--dashboard-port 3001."""

import os
import subprocess
import time

import harness
import xwin
from harness import Dashboard

HERE = os.path.dirname(os.path.abspath(__file__))


def check_dashboard_channel(t):
    dash = Dashboard()
    since = dash.mark()
    inner = "http://localhost:3001/dashboard?client=inner&autoplay=0"
    xwin.start_helper_window("web", f"http://127.0.0.1:3000/dashboard?autoplay=0&frame={inner}")

    loaded = dash.wait_report("loaded", since=since, timeout=30)
    if not t.check("the dashboard page reports its load", loaded is not None):
        return
    t.equal("a page without the bridge says so", loaded.get("bridge"), False)
    t.equal("the report carries the page's origin", loaded.get("origin"), "http://127.0.0.1:3000")

    t.equal("an eval action returns its value", dash.eval("6 * 7").get("value"), 42)
    promised = dash.eval("new Promise((r) => setTimeout(() => r({ a: [1, 'x'] }), 50))")
    t.equal("a promised value is awaited", promised.get("value"), {"a": [1, "x"]})
    failed = dash.act("invoke", command="toggle_panel_cmd")
    t.check("a failing action reports its error", not failed.get("ok") and failed.get("error"), failed)
    t.check("an unknown op is an error", not dash.act("no-such-op").get("ok"))

    frame = dash.wait_report("loaded", client="inner", since=since, timeout=30)
    if t.check("the iframe on the second port reports too", frame is not None):
        t.equal("iframe: not the top frame", frame.get("top"), False)
        t.equal("iframe: served on port 3001", frame.get("port"), 3001)
        t.equal("iframe: its own origin", frame.get("origin"), "http://localhost:3001")
        t.equal("actions reach the iframe by client name", dash.eval("location.port", client="inner").get("value"),
                "3001")


def check_session_cleanup(t):
    marker = f"{time.time() % 1000:.6f}"  # a unique sleep argument to find leftovers by
    script = (f"setsid sleep 7{marker} & (sleep 8{marker} &) ; "
              "xdpyinfo >/dev/null || exit 9; exit 3")
    done = subprocess.run([os.path.join(HERE, "session.sh"), "--no-dashboard", "--no-compositor",
                           "--name", "harness-nested", "bash", "-c", script],
                          capture_output=True, text=True, timeout=120,
                          env=dict(os.environ, IXEL_ARTIFACTS_DIR=os.path.join(os.environ["IXEL_E2E_DIR"], "nested")))
    t.equal("session.sh exits with the command's status", done.returncode, 3)
    leftovers = []
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if marker.encode() in f.read():
                    leftovers.append(pid)
        except OSError:
            pass
    t.equal("no process of the nested session is left, detached ones included", leftovers, [])


def test(t):
    check_dashboard_channel(t)
    check_session_cleanup(t)


if __name__ == "__main__":
    harness.run(test)
