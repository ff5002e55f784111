#!/usr/bin/python3
"""Start-up benchmark, run inside tests/e2e/session.sh by scripts/bench-startup.sh.

For the program ($IXEL_PROGRAM) and for Debian's Chromium in app mode showing
the same test dashboard, started alternately, measures:
  - exec to first window mapped (the window manager lists it: xprop -spy);
  - exec to the bubble's robot on screen (the program: first bubble pixels
    over a magenta desktop), to be compared with Chromium's window mapped;
  - exec to the dashboard's first script report reaching the test server,
    and to its load event;
  - PSS of the whole process tree 8 s after start, with everything loaded;
  - idle CPU of the tree over a quiet period (the bubble animating), and
    how often the bubble's pixels changed meanwhile (frames per second seen
    on screen);
  - the program only: idle CPU of the tree once the bubble's loops have gone
    calm (--calm: after the page's two quiet minutes, which include a
    screensaver cycle), with the frames seen: a calm figure taken while the
    robot stood still is no calm figure and is left out; while a screensaver
    runs (a stand-in owning its name on the session bus for the whole run
    sends ActiveChanged), and of the local pages' engine process once the
    dashboard has hidden the bubble; Chromium's idle figure is their
    comparison;
  PSS, idle and calm are measured in every run and given as medians; the
    rest in the last run;
  - the dashboard's fetch() of the model archive (--archive): from the
    program's own origin, and for Chromium the same bytes from a loopback
    HTTP server with the same cross-origin rule; both checked byte-exact;
    for the program also how far the UI process's memory (RSS) rose during
    the reads; the median of ARCHIVE_READS reads. --archive-only measures
    nothing else.
Prints every figure, the ratios program/Chromium with their targets, and
writes them as JSON to the artifacts folder."""

import argparse
import hashlib
import http.server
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
from screensaver import FREEDESKTOP, ScreenSaver

BACKGROUND = "#ff00ff"
BUBBLE_RECT = (1180, 620, 72, 72)
DASHBOARD_URL = "http://127.0.0.1:3000/dashboard"
DASHBOARD_ORIGIN = "http://127.0.0.1:3000"
ARCHIVE_PATH = "/models/vosk-model-small-en-us-0.15.tar.gz"
OWN_ARCHIVE_URL = "ixel://localhost" + ARCHIVE_PATH
LOOPBACK_PORT = 3002
PSS_AFTER = 8.0  # seconds from start
CALM_AFTER = 120.0  # the bubble page's quiet time before its loops go calm
ARCHIVE_READS = 7
FRAME_READ_INTERVAL = 0.05  # s between reads of the bubble's pixels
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


def report_time(dash, kind, since_seq, started_wall, timeout, user_agent_part=None):
    """Seconds from start to the server's receipt of the dashboard's first
    report of that kind, or None."""
    def match(r):
        return user_agent_part is None or user_agent_part in (r.get("user_agent") or "")
    report = dash.wait_report(kind, since=since_seq, timeout=timeout, match=match)
    return None if report is None else report["time"] - started_wall


def cpu_by_process(pids, seconds):
    """{pid: % of one core} over the next `seconds`."""
    ticks0 = {p: harness.cpu_ticks([p]) for p in pids}
    t0 = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - t0
    return {p: 100.0 * (harness.cpu_ticks([p]) - ticks0[p]) / CLK_TCK / elapsed for p in pids}


def cpu_and_frames(pids, seconds, rect):
    """({pid: % of one core}, frames per second seen in rect) over the next
    `seconds`: the screen is read while the CPU is measured; frames per
    second counts the changes of the picture, None without a rect."""
    if rect is None:
        return cpu_by_process(pids, seconds), None
    cpu = {}
    thread = threading.Thread(target=lambda: cpu.update(cpu_by_process(pids, seconds)))
    thread.start()
    frames = xwin.watch_frames(rect, seconds, FRAME_READ_INTERVAL)
    thread.join()
    return cpu, frames.changes / seconds


def settle_and_measure(tree_of, started, idle_seconds, rect=None):
    """PSS of the process tree PSS_AFTER s after start and its idle CPU
    over the following idle_seconds, in total and per process, with the
    frames per second seen in rect (the bubble) meanwhile."""
    time.sleep(max(0.0, started + PSS_AFTER - time.monotonic()))
    pids = tree_of()
    pss = {p: harness.pss_kib([p]) for p in pids}
    cpu, fps = cpu_and_frames(pids, idle_seconds, rect)
    per_process = [{"pid": p, "name": harness.command_name(p), "pss_mib": pss[p] / 1024.0,
                    "idle_cpu_percent": cpu[p]} for p in pids]
    result = {"pss_mib": sum(pss.values()) / 1024.0, "processes": len(pids),
              "idle_cpu_percent": sum(cpu.values()), "per_process": per_process}
    if rect is not None:
        result["idle_frames_per_second"] = fps
    return result


def local_pages_process(tree):
    """The engine process of the program's own pages: the first web process
    started, since the bubble's view loads first."""
    web = [p for p in tree if (harness.command_name(p) or "").startswith("WebKitWebProces")]
    started = {p: int((harness.proc_stat(p) or ("", [0] * 20))[1][19]) for p in web}
    return min(web, key=lambda p: started[p]) if web else None


READ_ARCHIVE = """
(async () => {
  const t0 = performance.now();
  const response = await fetch(%(url)s);
  const bytes = await response.arrayBuffer();
  const ms = performance.now() - t0;
  const digest = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)))
    .map((b) => b.toString(16).padStart(2, "0")).join("");
  return { status: response.status, bytes: bytes.byteLength, ms, sha256: digest };
})()
"""


def rss_kib(pid, field="VmRSS"):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class RssPeak:
    """Highest RSS of a process while the block runs, sampled every 10 ms."""

    def __init__(self, pid, field="VmRSS"):
        self.pid, self.field, self.peak, self.before = pid, field, 0, rss_kib(pid, field)
        self.stop = threading.Event()

    def __enter__(self):
        def sample():
            while not self.stop.wait(0.01):
                self.peak = max(self.peak, rss_kib(self.pid, self.field))
        self.thread = threading.Thread(target=sample, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()


def tree_cpu_and_frames(prog, seconds):
    """(% of one core for the program's tree, frames per second seen on the
    bubble) over the next `seconds`."""
    cpu, fps = cpu_and_frames(prog.tree(), seconds, BUBBLE_RECT)
    return sum(cpu.values()), fps


# The desktop's compositing manager: what it costs to show the bubble is
# counted there, not in the program's tree.
COMPOSITORS = ("gnome-shell", "xfwm4", "xcompmgr")


def compositor_pid():
    """The session's compositing manager (the process of that name carrying
    this session's token), or None."""
    token = os.environ.get("IXEL_E2E_SESSION")
    for entry in os.listdir("/proc"):
        if entry.isdigit() and harness.command_name(int(entry)) in COMPOSITORS:
            if token and (harness.environ(int(entry)) or {}).get("IXEL_E2E_SESSION") == token:
                return int(entry)
    return None


def beside_compositor(measure, seconds):
    """Runs measure() while the compositor's CPU is taken over the next
    `seconds`: (measure's result, the compositor's % of one core or None)."""
    pid = compositor_pid()
    if pid is None:
        return measure(), None
    cpu = {}
    thread = threading.Thread(target=lambda: cpu.update(cpu_by_process([pid], seconds)))
    thread.start()
    result = measure()
    thread.join()
    return result, cpu.get(pid)


def read_archive(dash, url, expected_sha256, runs=ARCHIVE_READS):
    """Median fetch() time of the archive by the dashboard over `runs`
    reads, in ms, checked byte-exact against the file; None when any read
    was wrong."""
    times = []
    for _ in range(runs):
        answer = dash.eval(READ_ARCHIVE % {"url": json.dumps(url)}, timeout=120)
        value = answer.get("value") if answer.get("ok") else None
        if not value or value["status"] != 200 or value["sha256"] != expected_sha256:
            print(f"  archive read from {url} failed or differs: {answer}", flush=True)
            return None
        times.append(value["ms"])
    return statistics.median(times)


class LoopbackArchiveServer:
    """Serves the archive at ARCHIVE_PATH on 127.0.0.1:LOOPBACK_PORT with the
    cross-origin rule of the program's own origin (the dashboard's origin may
    read it), from memory."""

    def __init__(self, data):
        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):  # noqa: N802 - the handler's interface
                if self.path != ARCHIVE_PATH:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/gzip")
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Access-Control-Allow-Origin", DASHBOARD_ORIGIN)
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", LOOPBACK_PORT), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{LOOPBACK_PORT}{ARCHIVE_PATH}"

    def close(self):
        self.server.shutdown()


def start_program(run, spy, dash):
    known = spy.mark()
    seq = dash.mark()
    wall0 = time.time()
    prog = Program(name=f"bench-program-{run + 1}")
    t0 = time.monotonic()
    prog.start()
    wid, mapped_at = spy.wait_new(known, lambda w: xwin.pid(w) == prog.pid and xwin.role(w) == "bubble",
                                  timeout=60)
    painted_at = first_paint(BUBBLE_RECT, t0, timeout=60)
    first_report = report_time(dash, "start", seq, wall0, timeout=60)
    loaded = report_time(dash, "loaded", seq, wall0, timeout=60)
    return prog, t0, {
        "window_mapped_ms": None if mapped_at is None else 1000 * (mapped_at - t0),
        "bubble_painted_ms": None if painted_at is None else 1000 * (painted_at - t0),
        "first_report_ms": None if first_report is None else 1000 * first_report,
        "dashboard_loaded_ms": None if loaded is None else 1000 * loaded,
    }


def measure_archive(dash, prog, archive):
    with RssPeak(prog.pid) as rss, RssPeak(prog.pid, "RssAnon") as anon, RssPeak(prog.pid, "RssFile") as mapped:
        read = read_archive(dash, OWN_ARCHIVE_URL, archive["sha256"])
    return {"archive_read_ms": read, "archive_read_rss_rise_mib": max(0, rss.peak - rss.before) / 1024.0,
            "archive_read_anon_rise_mib": max(0, anon.peak - anon.before) / 1024.0,
            "archive_read_file_rise_mib": max(0, mapped.peak - mapped.before) / 1024.0}


def measure_program(args, dash, prog, t0, archive, screensaver, last):
    """Every run: PSS, idle and (--calm) calm; the last run also the
    screensaver, the archive read and the hidden bubble."""
    if args.archive_only:
        return measure_archive(dash, prog, archive) if archive and last else {}
    time.sleep(max(0.0, t0 + PSS_AFTER - time.monotonic()))
    result, result["compositor_idle_cpu_percent"] = beside_compositor(
        lambda: settle_and_measure(prog.tree, t0, args.idle, BUBBLE_RECT), args.idle)
    if last:
        screensaver.active(True)
        time.sleep(1)
        result["unseen_idle_cpu_percent"], result["unseen_frames_per_second"] = tree_cpu_and_frames(prog, args.idle)
        screensaver.active(False)
    if args.calm:
        time.sleep(max(0.0, t0 + CALM_AFTER + 2 - time.monotonic()))
        (cpu, fps), result["compositor_calm_cpu_percent"] = beside_compositor(
            lambda: tree_cpu_and_frames(prog, args.idle), args.idle)
        result["calm_frames_per_second"] = fps
        # A robot standing still costs nothing and proves nothing.
        result["calm_idle_cpu_percent"] = cpu if fps > 0 else None
        if fps == 0:
            print(f"  calm: the robot stood still for {args.idle:g} s ({cpu:.1f} %): not a calm figure", flush=True)
    if not last:
        return result
    if archive:
        result.update(measure_archive(dash, prog, archive))
    hidden = dash.act("call", operation="window.hide", args={"label": "bubble"})
    local = local_pages_process(prog.tree())
    if hidden.get("ok") and local:
        time.sleep(1)
        result["hidden_local_pages_cpu_percent"] = cpu_by_process([local], args.idle)[local]
    return result


def chromium_command(profile):
    chromium = shutil.which("chromium")
    return None if not chromium else [
        chromium, f"--app={DASHBOARD_URL}", "--no-sandbox", f"--user-data-dir={profile}",
        "--disable-background-networking", "--disable-component-update", "--no-first-run",
        "--disable-sync", "--disable-gpu"]


def start_chromium(run, spy, dash, command):
    known = spy.mark()
    seq = dash.mark()
    log = open(harness.artifact(f"bench-chromium-{run + 1}.log"), "ab")
    wall0 = time.time()
    t0 = time.monotonic()
    proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)

    def is_chromium(w):
        cls = xwin.wm_class(w) or ("", "")
        return "chromium" in " ".join(cls).lower()

    wid, mapped_at = spy.wait_new(known, is_chromium, timeout=60)
    first_report = report_time(dash, "start", seq, wall0, timeout=60, user_agent_part="Chrome")
    loaded = report_time(dash, "loaded", seq, wall0, timeout=60, user_agent_part="Chrome")
    return proc, log, t0, {
        "window_mapped_ms": None if mapped_at is None else 1000 * (mapped_at - t0),
        "first_report_ms": None if first_report is None else 1000 * first_report,
        "dashboard_loaded_ms": None if loaded is None else 1000 * loaded,
    }


def stop_chromium(proc, log):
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


def bench(args, dash, archive):
    """Starts the program and Chromium alternately, args.runs times each;
    the last start of each is measured at length."""
    ixel, chromium = [], []
    profile = tempfile.mkdtemp(prefix="bench-chromium-", dir=os.environ.get("IXEL_E2E_DIR"))
    command = None if args.no_chromium else chromium_command(profile)
    if not args.no_chromium and not command:
        print("  chromium not installed (scripts/install-deps.sh --test); skipped")
    loopback = LoopbackArchiveServer(archive["data"]) if archive and command else None
    spy = ClientListSpy()
    # Owns the screensaver's name for the whole benchmark, as a desktop's
    # screensaver does.
    screensaver = ScreenSaver(*FREEDESKTOP)
    try:
        for run in range(args.runs):
            last = run == args.runs - 1
            prog, t0, result = start_program(run, spy, dash)
            result.update(measure_program(args, dash, prog, t0, archive, screensaver, last))
            ixel.append(result)
            print(f"  program run {run + 1}: {fmt_run(result)}", flush=True)
            print_processes(result)
            prog.stop()
            time.sleep(1)
            if not command:
                continue
            proc, log, t0, result = start_chromium(run, spy, dash, command)
            if not args.archive_only:
                time.sleep(max(0.0, t0 + PSS_AFTER - time.monotonic()))
                figures, result["compositor_idle_cpu_percent"] = beside_compositor(
                    lambda: settle_and_measure(lambda: harness.process_tree(proc.pid), t0, args.idle), args.idle)
                result.update(figures)
            if last:
                if loopback:
                    result["archive_read_ms"] = read_archive(dash, loopback.url, archive["sha256"])
            chromium.append(result)
            print(f"  chromium run {run + 1}: {fmt_run(result)}", flush=True)
            print_processes(result)
            stop_chromium(proc, log)
            time.sleep(1)
    finally:
        spy.close()
        if loopback:
            loopback.close()
    return ixel, chromium if command else None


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
    values = [r[key] for r in runs or [] if r.get(key) is not None]
    return statistics.median(values) if values else None


def last(runs, key):
    return runs[-1].get(key) if runs else None


def load_archive(path):
    if not path:
        return None
    with open(path, "rb") as f:
        data = f.read()
    return {"data": data, "sha256": hashlib.sha256(data).hexdigest()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3,
                        help="starts of each program (default 3; PSS, idle and calm are their medians)")
    parser.add_argument("--idle", type=float, default=20, help="idle CPU period in seconds (default 20)")
    parser.add_argument("--archive", default=os.environ.get("IXEL_BENCH_ARCHIVE"),
                        help="the model archive the program embeds, to time its read "
                             "(default $IXEL_BENCH_ARCHIVE, set by scripts/run-bench.sh)")
    parser.add_argument("--archive-only", action="store_true",
                        help="measure only the model archive read (and the memory it takes)")
    parser.add_argument("--calm", action="store_true",
                        help=f"also the idle CPU once the bubble has gone calm ({CALM_AFTER:g} s after start)")
    parser.add_argument("--no-chromium", action="store_true")
    args = parser.parse_args()

    xwin.start_helper_window("backdrop", BACKGROUND)
    dash = Dashboard()
    archive = load_archive(args.archive)

    print("ixel-desktop:", os.environ.get("IXEL_PROGRAM"), flush=True)
    print(f"machine: {os.cpu_count()} cores, load {open('/proc/loadavg').read().split()[:3]}", flush=True)
    if archive:
        print(f"model archive: {args.archive}, {len(archive['data'])} bytes", flush=True)
    ixel, chromium = bench(args, dash, archive)

    # (figure, program, chromium, target ratio)
    rows = [
        ("first window mapped, ms (median)", median(ixel, "window_mapped_ms"),
         median(chromium, "window_mapped_ms"), None),
        ("bubble painted vs chromium's window mapped, ms", median(ixel, "bubble_painted_ms"),
         median(chromium, "window_mapped_ms"), 1.0),
        ("dashboard's first report at the server, ms", median(ixel, "first_report_ms"),
         median(chromium, "first_report_ms"), 1.0),
        ("dashboard's load event at the server, ms", median(ixel, "dashboard_loaded_ms"),
         median(chromium, "dashboard_loaded_ms"), None),
        (f"PSS of the process tree after {PSS_AFTER:g} s, MiB (median)", median(ixel, "pss_mib"),
         median(chromium, "pss_mib"), 0.65),
        ("processes in the tree", last(ixel, "processes"), last(chromium, "processes"), None),
        (f"idle CPU over {args.idle:g} s, % of one core (median)", median(ixel, "idle_cpu_percent"),
         median(chromium, "idle_cpu_percent"), None),
        ("  bubble frames seen per second, animating", median(ixel, "idle_frames_per_second"), None, None),
        ("idle CPU, bubble calm, % (median)", median(ixel, "calm_idle_cpu_percent"),
         median(chromium, "idle_cpu_percent"), None),
        ("  bubble frames seen per second, calm", median(ixel, "calm_frames_per_second"), None, None),
        ("compositor's own CPU, bubble animating, %", median(ixel, "compositor_idle_cpu_percent"),
         median(chromium, "compositor_idle_cpu_percent"), None),
        ("compositor's own CPU, bubble calm, %", median(ixel, "compositor_calm_cpu_percent"), None, None),
        ("idle CPU, screensaver running (unseen), %", last(ixel, "unseen_idle_cpu_percent"),
         median(chromium, "idle_cpu_percent"), None),
        ("  bubble frames seen per second, unseen", last(ixel, "unseen_frames_per_second"), None, None),
        (f"model archive read by fetch(), ms (median of {ARCHIVE_READS})", last(ixel, "archive_read_ms"),
         last(chromium, "archive_read_ms"), 2.0),
        ("UI process RSS rise during the reads, MiB", last(ixel, "archive_read_rss_rise_mib"), None, None),
        ("bubble hidden: local pages' process CPU, %", last(ixel, "hidden_local_pages_cpu_percent"), None, None),
    ]
    absolute = {f"idle CPU over {args.idle:g} s, % of one core (median)": "program <= 4 %",
                "idle CPU, bubble calm, % (median)": "program <= 1 %, robot moving",
                "idle CPU, screensaver running (unseen), %": "program <= 0.3 %, robot still",
                "UI process RSS rise during the reads, MiB": "a few MiB",
                "bubble hidden: local pages' process CPU, %": "< 0.3 %"}

    def cell(v):
        return "n/a" if v is None else f"{v:.1f}" if isinstance(v, float) else str(v)

    print()
    print(f"{'figure':50} {'ixel-desktop':>12} {'chromium':>9} {'ratio':>6}  target")
    for name, a, b, target in rows:
        ratio = f"{a / b:.2f}" if a is not None and b else "n/a"
        goal = f"ratio <= {target:g}" if target else absolute.get(name, "")
        print(f"{name:50} {cell(a):>12} {cell(b):>9} {ratio:>6}  {goal}")
    if archive and last(ixel, "archive_read_ms"):
        mb = len(archive["data"]) / 1e6
        print(f"\narchive read speed: program {mb / (last(ixel, 'archive_read_ms') / 1000):.0f} MB/s"
              + (f", loopback HTTP {mb / (last(chromium, 'archive_read_ms') / 1000):.0f} MB/s"
                 if last(chromium, "archive_read_ms") else ""))
    print("\n(the program shows the bubble with the dashboard loaded in its hidden panel;"
          " chromium shows the dashboard in a visible app window)")

    out = harness.artifact("bench-startup.json")
    with open(out, "w") as f:
        json.dump({"ixel_desktop": ixel, "chromium": chromium,
                   "summary": {name: {"ixel_desktop": a, "chromium": b, "target_ratio": t}
                               for name, a, b, t in rows}}, f, indent=2)
    print(f"figures written to {out}")
    Program.stop_all()


if __name__ == "__main__":
    sys.exit(main())
