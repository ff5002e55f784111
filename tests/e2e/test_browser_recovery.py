#!/usr/bin/python3
"""A dashboard that cannot be reached recovers by itself: the program starts
with nothing listening at the dashboard's address, the server comes up 10 s
later, and the dashboard loads within 10 s after, with its event
subscriptions working; then the server goes down, the dashboard reloads
while it is down, and the server comes back 10 s later: the same.

Runs in a session with --dashboard-by-test: the test starts and stops the
dashboard server itself."""

import os
import subprocess
import sys
import time
import urllib.request

import harness
import xwin
from harness import Dashboard

HERE = os.path.dirname(os.path.abspath(__file__))
DOWN_SECONDS = 10
LIMIT_SECONDS = 10


class Server:
    def __init__(self):
        self.proc = None

    def up(self):
        log = open(harness.artifact("dashboard-server.log"), "ab")
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "dashboard", "server.py"), "--port", "3000",
                                      "--wait-for-port", "30"], stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        return time.monotonic()

    def healthy(self):
        try:
            with urllib.request.urlopen("http://127.0.0.1:3000/health", timeout=2) as r:
                return r.status == 200
        except OSError:
            return False

    def down(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait(10)
            self.proc = None


def check_recovers(t, dash, server, when):
    time.sleep(DOWN_SECONDS)
    came_up = server.up()
    xwin.wait_for(server.healthy, timeout=20)
    loaded = dash.wait_report("start", since=0, timeout=40)
    if not t.check(f"{when}: the dashboard loads after its server comes up", loaded is not None):
        return False
    took = loaded["time"] - time.time() + time.monotonic() - came_up
    print(f"{when}: the dashboard loaded {took:.1f} s after its server came up")
    t.check(f"{when}: within {LIMIT_SECONDS} s of the server", took <= LIMIT_SECONDS, f"{took:.1f} s")
    t.check(f"{when}: it subscribes to the host's events", dash.wait_report("listening", since=0, timeout=20))
    # The subscriptions work: a host event reaches the page.
    since = dash.mark()
    t.check(f"{when}: its bridge calls work",
            dash.act("emit", event="ixel-cmd-set-state", payload="thinking")["ok"])
    t.check(f"{when}: its listeners receive the host's events",
            dash.wait_report("event", since=since, timeout=10,
                             match=lambda r: r.get("event") == "ixel-state") is not None)
    return True


def test(t):
    harness.require_test_dashboard()
    server = Server()
    try:
        prog, bubble = harness.start_with_bubble(t)
        if not bubble:
            return
        dash = Dashboard()
        if not check_recovers(t, dash, server, "down at start"):
            return
        # Down again, and the dashboard reloads while it is down.
        t.check("the dashboard schedules a reload", dash.eval("setTimeout(() => location.reload(), 2000); true")["ok"])
        server.down()
        check_recovers(t, dash, server, "down and up again")
        t.check("the program is still running", prog.alive())
    finally:
        server.down()


if __name__ == "__main__":
    harness.run(test)
