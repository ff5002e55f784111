"""Shared pieces of the end-to-end tests: pass/fail bookkeeping, starting and
stopping the program under test, the process tree, and the channel to the
test dashboard server (tests/e2e/dashboard/server.py).

Tests run inside tests/e2e/session.sh, which provides DISPLAY, the session
bus, fresh HOME/XDG folders and the dashboard server. The program under test
is $IXEL_PROGRAM."""

import json
import os
import signal
import subprocess
import sys
import time
import traceback
import urllib.request
from urllib.parse import quote

import xwin

TEST_DASHBOARD_URL = "http://127.0.0.1:3000/dashboard"
SKIP = 77  # ctest SKIP_RETURN_CODE


def artifacts_dir():
    path = os.environ.get("IXEL_E2E_ARTIFACTS") or os.path.join(
        os.environ.get("IXEL_ARTIFACTS_DIR", "artifacts"), "e2e")
    os.makedirs(path, exist_ok=True)
    return path


def artifact(name):
    return os.path.join(artifacts_dir(), name)


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def loads_test_dashboard():
    """Whether the program under test was built to load the test dashboard
    (the build passes its setting in IXEL_E2E_BUILT_DASHBOARD_URL)."""
    return os.environ.get("IXEL_E2E_BUILT_DASHBOARD_URL", TEST_DASHBOARD_URL) == TEST_DASHBOARD_URL


def require_test_dashboard():
    """Skips unless the program was built to load the test dashboard."""
    if not loads_test_dashboard():
        skip(f"the program loads {os.environ['IXEL_E2E_BUILT_DASHBOARD_URL']}; "
             f"build with -DIXEL_DASHBOARD_URL={TEST_DASHBOARD_URL}")


# --- pass/fail bookkeeping ----------------------------------------------------

class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.started = time.monotonic()

    def check(self, name, ok, detail=""):
        stamp = f"[{time.monotonic() - self.started:6.2f}s]"
        if ok:
            self.passed += 1
            print(f"{stamp} PASS {name}")
        else:
            self.failed += 1
            print(f"{stamp} FAIL {name}" + (f": {detail}" if detail else ""))
        sys.stdout.flush()
        return bool(ok)

    def equal(self, name, actual, expected):
        return self.check(name, actual == expected, f"got {actual!r}, expected {expected!r}")


def run(test):
    """Runs test(checks), counts an exception as one failure, prints the
    summary line and exits non-zero when anything failed."""
    checks = Checks()
    try:
        test(checks)
    except SystemExit:
        raise
    except BaseException:  # noqa: BLE001 - any error is a failed test
        traceback.print_exc()
        checks.check("test ran to the end", False, "exception above")
    finally:
        Program.stop_all()
    print(f"{checks.passed} passed, {checks.failed} failed")
    sys.exit(1 if checks.failed else 0)


# --- processes ------------------------------------------------------------------

def proc_stat(pid):
    """(command name, the fields of /proc/PID/stat after it: state, ppid,
    pgrp, ...) of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            text = f.read()
    except OSError:
        return None
    return text[text.index("(") + 1:text.rindex(")")], text[text.rindex(")") + 2:].split()


def _stat(pid):
    """(ppid, utime+stime ticks) of a process, or None when it is gone."""
    st = proc_stat(pid)
    if st is None:
        return None
    fields = st[1]
    return int(fields[1]), int(fields[11]) + int(fields[12])


def process_tree(root):
    """root and all its live descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            st = _stat(int(entry))
            if st:
                children.setdefault(st[0], []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        if _stat(pid) is not None:
            tree.append(pid)
            todo.extend(children.get(pid, []))
    return tree


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return None


def environ(pid):
    """Environment of a process as a dict (as it was at exec)."""
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            raw = f.read()
    except OSError:
        return None
    env = {}
    for item in raw.split(b"\0"):
        if b"=" in item:
            k, v = item.split(b"=", 1)
            env[k.decode(errors="replace")] = v.decode(errors="replace")
    return env


def cpu_ticks(pids):
    return sum((_stat(p) or (0, 0))[1] for p in pids)


def pss_kib(pids):
    """Sum of the proportional set size of the processes, in KiB."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


class Program:
    """The program under test, started in its own process group with its
    standard streams in the artifacts folder."""

    running = []

    def __init__(self, env=None, name="program", args=()):
        self.path = os.environ.get("IXEL_PROGRAM")
        if not self.path:
            raise RuntimeError("IXEL_PROGRAM is not set")
        self.env = dict(os.environ)
        self.env.update(env or {})
        self.name = name
        self.args = list(args)
        self.proc = None
        self.started_at = None

    def start(self):
        self.log = open(artifact(f"{self.name}.log"), "ab")
        self.started_at = time.monotonic()
        self.proc = subprocess.Popen([self.path, *self.args], env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=self.log, start_new_session=True)
        Program.running.append(self)
        return self

    @property
    def pid(self):
        return self.proc.pid

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def tree(self):
        return process_tree(self.pid) if self.alive() else []

    def exit_status(self, timeout):
        """The exit status once the program has ended by itself within
        timeout seconds, else None (it still runs)."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self, timeout=10):
        """Asks the program to end (SIGTERM to the main process only, so the
        engine's helper processes wind down as they do when the program
        quits), then kills whatever of its process group is left."""
        if self.proc is None:
            return None
        if self.alive():
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        deadline = time.monotonic() + timeout
        while _group_alive(self.proc.pid) and time.monotonic() < deadline:
            time.sleep(0.1)
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if self in Program.running:
            Program.running.remove(self)
        self.log.close()
        return self.proc.returncode

    @classmethod
    def stop_all(cls):
        for prog in list(cls.running):
            prog.stop()


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


# --- the test dashboard server ------------------------------------------------------

class Dashboard:
    """Client of the test dashboard server: reports from pages, actions for them."""

    def __init__(self, base=None):
        self.base = (base or os.environ.get("IXEL_E2E_DASHBOARD") or "http://127.0.0.1:3000").rstrip("/")

    def _get(self, path, timeout=70):
        with urllib.request.urlopen(self.base + path, timeout=timeout) as r:
            return json.loads(r.read() or b"null")

    def _post(self, path, body):
        req = urllib.request.Request(self.base + path, data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"}, method="POST")
        with urllib.request.urlopen(req, timeout=10) as r:
            return json.loads(r.read())

    def mark(self):
        """Sequence number of the next report: pass as `since` to see only newer ones."""
        return self._get("/reports?since=1000000000")["next"]

    def reports(self, since=0, client=None, kind=None):
        query = f"/reports?since={since}"
        if client:
            query += f"&client={quote(client)}"
        if kind:
            query += f"&kind={quote(kind)}"
        return self._get(query)["reports"]

    def wait_report(self, kind, client="dashboard", since=0, timeout=20, match=None):
        """First report of that kind (and client, unless None) with seq >= since
        for which match(report) holds; None after timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            query = f"/reports?since={since}&kind={quote(kind)}&wait={max(0, min(remaining, 5)):.2f}"
            if client:
                query += f"&client={quote(client)}"
            answer = self._get(query)
            for report in answer["reports"]:
                if match is None or match(report):
                    return report
            if answer["reports"]:
                since = answer["reports"][-1]["seq"] + 1
            if time.monotonic() >= deadline:
                return None

    def act(self, op, client="dashboard", timeout=20, **fields):
        """Has the page perform one action; returns its result report
        ({"ok": bool, "value"| "error": ...}) or raises on timeout."""
        action_id = self._post("/action", dict(fields, op=op, client=client))["id"]
        found = self.wait_report("result", client=client, timeout=timeout,
                                 match=lambda r: r.get("id") == action_id)
        if found is None:
            raise TimeoutError(f"page {client!r} did not perform {op} within {timeout} s")
        return found

    def received_events(self, since, names, count, timeout=10):
        """The next `count` host events with one of `names` that the dashboard
        page received since `since`, ordered as the page received them
        (reports may reach the server out of order)."""
        seen = []
        deadline = time.monotonic() + timeout
        while len(seen) < count and time.monotonic() < deadline:
            report = self.wait_report("event", since=since, timeout=max(0.1, deadline - time.monotonic()),
                                      match=lambda r: r.get("event") in names)
            if report is None:
                break
            seen.append(report)
            since = report["seq"] + 1
        return sorted(seen, key=lambda r: r.get("page_seq", 0))

    def eval(self, code, client="dashboard", timeout=20):
        return self.act("eval", client=client, timeout=timeout, code=code)


def install_url_recorder():
    """Makes a script the desktop's handler of http and https addresses;
    returns the file it appends each address to (NUL-terminated)."""
    session = os.environ["IXEL_E2E_DIR"]
    record = os.path.join(session, "opened-urls")
    script = os.path.join(session, "record-url.sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nfor url in \"$@\"; do printf '%s\\0' \"$url\" >> '{record}'; done\n")
    os.chmod(script, 0o755)
    apps = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, "ixel-test-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recording browser\n"
                f"Exec={script} %u\nNoDisplay=true\n"
                "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    os.makedirs(os.environ["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n"
                "x-scheme-handler/http=ixel-test-browser.desktop\n"
                "x-scheme-handler/https=ixel-test-browser.desktop\n")
    return record


def recorded(record):
    try:
        with open(record, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return []
    return [item.decode("utf-8", "replace") for item in data.split(b"\0")[:-1]]


def dashboard_listens(checks, dash, since):
    """Checks that the dashboard page has subscribed to the host events (its
    "listening" report since `since`); False after a failed check."""
    return checks.check("the dashboard subscribed to the host events",
                        dash.wait_report("listening", since=since, timeout=40) is not None)


def reload_quiet_dashboard(checks, dash, client):
    """Reloads the panel's dashboard as the page named `client`, without
    autoplay and without its own subscriptions (so that large states are not
    reported back to the test server); a new name, since the old page may
    take one more action on its way out. False after a failed check."""
    since = dash.mark()
    dash.act("navigate", url=f"/dashboard?client={client}&autoplay=0&listen=none")
    return checks.check("the dashboard reloads",
                        dash.wait_report("loaded", client=client, since=since, timeout=60) is not None)


START_ROLES = ("bubble", "panel", "hud")  # the windows the program makes at start


def start_with_bubble(checks, env=None):
    """Starts the program (with `env` added to its environment) and waits
    until its bubble window is shown and its other start-up windows exist
    (the bubble shows before them). Returns (program, bubble window id); the
    id is None, after a failed check, when the bubble never showed."""
    prog = Program(env=env).start()
    bubble = xwin.wait_for_role("bubble", timeout=60, pid_=prog.pid)
    shown = bubble is not None and xwin.wait_viewable(bubble, 20)
    if shown:
        xwin.wait_for(lambda: all(r in xwin.program_windows(prog.pid) for r in START_ROLES), 20)
    return prog, (bubble if checks.check("the bubble window appears", shown) else None)
