#!/usr/bin/python3
"""Start-up benchmark, run inside tests/e2e/session.sh by scripts/bench-startup.sh.

For the program ($IXEL_PROGRAM) and for Debian's Chromium in app mode showing
the same test dashboard, measures:
  - exec to first window mapped (the window manager lists it: xprop -spy);
  - exec to first page content on screen (the program: first bubble pixels
    over a magenta desktop) and exec to the dashboard's load event (reported
    by the page to the test server);
  - PSS of the whole process tree once everything has loaded;
  - idle CPU of the tree over a quiet period.
Prints the figures, the ratios program/Chromium, and writes them as JSON to
the artifacts folder."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import harness
import xwin
from harness import Dashboard, Program

BACKGROUND = "#ff00ff"
BUBBLE_RECT = (1180, 620, 72, 72)
DASHBOARD_URL = "http://127.0.0.1:3000/dashboard"
CLK_TCK = os.sysconf("SC_CLK_TCK")


class ClientListSpy:
    """Follows _NET_CLIENT_LIST with `xprop -spy` and records each window's
    appearance in it as (monotonic seconds, window id). X window ids are
    reused across clients, so appearances are events, not a set of ids."""

    def __init__(self):
        self.appearances = []
        self.cond = threading.Condition()
        self.proc = subprocess.Popen(["stdbuf", "-oL", "xprop", "-root", "-spy", "_NET_CLIENT_LIST"],
                                     stdout=subprocess.PIPE, text=True)
        self.ready = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()
        self.ready.wait(10)

    def _read(self):
        current = set()
        for line in self.proc.stdout:
            now = time.monotonic()
            ids = {int(w, 16) for w in line.replace(",", " ").split() if w.startswith("0x")}
            with self.cond:
                for wid in sorted(ids - current):
                    self.appearances.append((now, wid))
                current = ids
                self.cond.notify_all()
            self.ready.set()

    def mark(self):
        with self.cond:
            return len(self.appearances)

    def wait_new(self, mark, accept, timeout):
        """(window id, time) of the first window appearing after mark for
        which accept(wid) holds; (None, None) after timeout."""
        deadline = time.monotonic() + timeout
        index = mark
        while time.monotonic() < deadline:
            with self.cond:
                fresh = self.appearances[index:]
                index += len(fresh)
                if not fresh:
                    self.cond.wait(min(0.2, max(0.0, deadline - time.monotonic())))
                    continue
            for t, wid in fresh:
                if accept(wid):
                    return wid, t
        return None, None

    def close(self):
        self.proc.kill()
        self.proc.wait()


def first_paint(rect, since, timeout):
    """Monotonic time at which some pixel of rect stopped being the background."""
    magenta = xwin.parse_colour(BACKGROUND)
    x, y, w, h = rect
    deadline = since + timeout
    while time.monotonic() < deadline:
        image = xwin.screenshot(rect=rect)
        now = time.monotonic()
        for py in range(0, h, 2):
            for px in range(0, w, 2):
                if not xwin.close_colour(image.pixel(px, py), magenta, tolerance=16):
                    return now
        time.sleep(0.005)
    return None


def dashboard_loaded(dash, since_seq, started_wall, timeout, user_agent_part=None):
    def match(r):
        return user_agent_part is None or user_agent_part in (r.get("user_agent") or "")
    report = dash.wait_report("loaded", since=since_seq, timeout=timeout, match=match)
    return None if report is None else report["time"] - started_wall


def settle_and_measure(tree_of, idle_seconds):
    """PSS and idle CPU of the process tree, in total and per process."""
    time.sleep(3)
    pids = tree_of()
    pss = {p: harness.pss_kib([p]) for p in pids}
    ticks0 = {p: harness.cpu_ticks([p]) for p in pids}
    t0 = time.monotonic()
    time.sleep(idle_seconds)
    elapsed = time.monotonic() - t0
    per_process = []
    for p in pids:
        cpu = 100.0 * (harness.cpu_ticks([p]) - ticks0[p]) / CLK_TCK / elapsed
        per_process.append({"pid": p, "name": harness.command_name(p), "pss_mib": pss[p] / 1024.0,
                             "idle_cpu_percent": cpu})
    # Processes that started during the period count from zero.
    late = [p for p in tree_of() if p not in ticks0]
    late_cpu = 100.0 * harness.cpu_ticks(late) / CLK_TCK / elapsed
    return {"pss_mib": sum(pss.values()) / 1024.0, "processes": len(pids),
            "idle_cpu_percent": sum(r["idle_cpu_percent"] for r in per_process) + late_cpu,
            "per_process": per_process}


def bench_program(args, dash):
    runs = []
    spy = ClientListSpy()
    try:
        for run in range(args.runs):
            known = spy.mark()
            seq = dash.mark()
            wall0 = time.time()
            prog = Program(name=f"bench-program-{run + 1}")
            t0 = time.monotonic()
            prog.start()
            wid, mapped_at = spy.wait_new(known, lambda w: xwin.pid(w) == prog.pid and xwin.role(w) == "bubble",
                                          timeout=60)
            painted_at = first_paint(BUBBLE_RECT, t0, timeout=60)
            loaded = dashboard_loaded(dash, seq, wall0, timeout=60)
            result = {
                "bubble_mapped_ms": None if mapped_at is None else 1000 * (mapped_at - t0),
                "bubble_painted_ms": None if painted_at is None else 1000 * (painted_at - t0),
                "dashboard_loaded_ms": None if loaded is None else 1000 * loaded,
            }
            if run == args.runs - 1:
                result.update(settle_and_measure(prog.tree, args.idle))
            runs.append(result)
            print(f"  program run {run + 1}: {fmt_run(result)}", flush=True)
            print_processes(result)
            prog.stop()
            time.sleep(1)
    finally:
        spy.close()
    return runs


def bench_chromium(args, dash):
    chromium = shutil.which("chromium")
    if not chromium:
        print("  chromium not installed (scripts/install-deps.sh --test); skipped")
        return None
    profile = tempfile.mkdtemp(prefix="bench-chromium-", dir=os.environ.get("IXEL_E2E_DIR"))
    command = [chromium, f"--app={DASHBOARD_URL}", "--no-sandbox", f"--user-data-dir={profile}",
               "--disable-background-networking", "--disable-component-update", "--no-first-run",
               "--disable-sync", "--disable-gpu"]
    runs = []
    spy = ClientListSpy()
    try:
        for run in range(args.runs):
            known = spy.mark()
            seq = dash.mark()
            log = open(harness.artifact(f"bench-chromium-{run + 1}.log"), "ab")
            wall0 = time.time()
            t0 = time.monotonic()
            proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                    start_new_session=True)

            def is_chromium(w):
                cls = xwin.wm_class(w) or ("", "")
                return "chromium" in " ".join(cls).lower()

            wid, mapped_at = spy.wait_new(known, is_chromium, timeout=60)
            loaded = dashboard_loaded(dash, seq, wall0, timeout=60, user_agent_part="Chrome")
            result = {
                "window_mapped_ms": None if mapped_at is None else 1000 * (mapped_at - t0),
                "dashboard_loaded_ms": None if loaded is None else 1000 * loaded,
            }
            if run == args.runs - 1:
                result.update(settle_and_measure(lambda: harness.process_tree(proc.pid), args.idle))
            runs.append(result)
            print(f"  chromium run {run + 1}: {fmt_run(result)}", flush=True)
            print_processes(result)
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                pass
            try:
                os.killpg(proc.pid, 9)
            except ProcessLookupError:
                pass
            proc.wait()
            log.close()
            time.sleep(1)
    finally:
        spy.close()
    return runs


def fmt_run(result):
    parts = []
    for key, value in result.items():
        if key == "per_process":
            continue
        if value is None:
            parts.append(f"{key}=n/a")
        elif isinstance(value, float):
            parts.append(f"{key}={value:.1f}")
        else:
            parts.append(f"{key}={value}")
    return " ".join(parts)


def print_processes(result):
    for r in result.get("per_process", []):
        print(f"      {r['name'] or '?':18} pid {r['pid']:>7}  PSS {r['pss_mib']:7.1f} MiB"
              f"  idle CPU {r['idle_cpu_percent']:5.1f} %", flush=True)


def median(runs, key):
    values = [r[key] for r in runs if r.get(key) is not None]
    return statistics.median(values) if values else None


def last(runs, key):
    return runs[-1].get(key) if runs else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3, help="starts of each program (default 3)")
    parser.add_argument("--idle", type=float, default=20, help="idle CPU period in seconds (default 20)")
    parser.add_argument("--no-chromium", action="store_true")
    args = parser.parse_args()

    xwin.start_helper_window("backdrop", BACKGROUND)
    dash = Dashboard()

    print("ixel-desktop:", os.environ.get("IXEL_PROGRAM"), flush=True)
    ixel = bench_program(args, dash)
    chromium = None
    if not args.no_chromium:
        print("chromium --app:", flush=True)
        chromium = bench_chromium(args, dash)

    rows = [
        ("first window mapped, ms (median)", median(ixel, "bubble_mapped_ms"),
         median(chromium or [], "window_mapped_ms")),
        ("first page content on screen, ms (median)", median(ixel, "bubble_painted_ms"), None),
        ("dashboard page loaded, ms (median)", median(ixel, "dashboard_loaded_ms"),
         median(chromium or [], "dashboard_loaded_ms")),
        ("PSS of the process tree, MiB", last(ixel, "pss_mib"), last(chromium, "pss_mib")),
        ("processes in the tree", last(ixel, "processes"), last(chromium, "processes")),
        (f"idle CPU over {args.idle:g} s, % of one core", last(ixel, "idle_cpu_percent"),
         last(chromium, "idle_cpu_percent")),
    ]

    def cell(v):
        return "n/a" if v is None else f"{v:.1f}" if isinstance(v, float) else str(v)

    print()
    print(f"{'measure':46} {'ixel-desktop':>13} {'chromium':>10} {'ratio':>7}")
    for name, a, b in rows:
        ratio = f"{a / b:.2f}" if a is not None and b else "n/a"
        print(f"{name:46} {cell(a):>13} {cell(b):>10} {ratio:>7}")
    print("\n(the program shows the bubble with the dashboard loaded in its hidden panel;"
          " chromium shows the dashboard in a visible app window)")

    out = harness.artifact("bench-startup.json")
    with open(out, "w") as f:
        json.dump({"ixel_desktop": ixel, "chromium": chromium,
                   "summary": {name: {"ixel_desktop": a, "chromium": b} for name, a, b in rows}}, f, indent=2)
    print(f"figures written to {out}")
    Program.stop_all()


if __name__ == "__main__":
    sys.exit(main())
