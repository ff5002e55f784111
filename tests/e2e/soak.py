#!/usr/bin/python3
"""Soak run (prints figures; not a timed test), run inside tests/e2e/session.sh
by scripts/soak.sh.

The dashboard sends a stream of mixed events as fast as the bridge takes
them (states, caption messages, the caption window shown and hidden, the
panel minimized and restored) while the tray's "Pause / resume listening"
and "Show / hide Ixel" items are chosen and Ctrl+Shift+J is pressed
periodically. The run stops after the given number of events or at the time
cap. Afterwards every window must still answer (the dashboard evaluates
script, the panel is brought up and put away, the HUD shows, follows a
caption and hides) and the bubble must show the last state sent. Prints the
event rate and the memory (PSS) of the program's process and of its web
processes before and after.

  soak.py [--events N] [--seconds S]

Defaults: $IXEL_SOAK_EVENTS or 100000 events, $IXEL_SOAK_SECONDS or 600 s.
Exits 1 when a window stops answering or the final state is not shown."""

import argparse
import json
import os
import subprocess
import threading
import time

import harness
import sni
import xwin
from harness import Dashboard
from test_bubble_window import capture_look
from test_hud_window import dot_hue

BACKGROUND = "#3050a0"  # the desktop colour the look checks are made for
AWAY = (300, 300)        # pointer parking place, far from the bubble
CLIENT = "soak"
WARM_UP_EVENTS = 2000
TRAY_EVERY = 2.0         # seconds between tray choices
SHORTCUT_EVERY = 3.0     # seconds between Ctrl+Shift+J presses
BATCH = 250              # emits in flight before the page awaits them
GROWTH_NOTE = 10.0       # per cent of growth worth a note
WEB_PROCESS = "WebKitWebProces"  # /proc comm is cut to 15 characters

# One round of the mix, repeated: [event, payload].
MIX = [
    *(["ixel-cmd-set-state", s] for s in ("idle", "listening", "thinking", "speaking", "muted")),
    ["ixel-hud", {"type": "reset"}],
    ["ixel-hud", {"type": "state", "state": "listening"}],
    ["ixel-hud", {"type": "you", "text": "What's the weather like tomorrow?"}],
    ["ixel-hud", {"type": "reply", "text": "Sunny,"}],
    ["ixel-hud", {"type": "reply", "text": "22 degrees."}],
    ["ixel-hud", {"type": "done"}],
    ["ixel-cmd-set-hud", True],
    *(["ixel-cmd-set-state", s] for s in ("listening", "thinking", "speaking", "idle", "muted")),
    ["ixel-hud", {"type": "state", "state": "thinking"}],
    ["ixel-hud", {"type": "reply_set", "text": "A new answer replaces the old one."}],
    ["ixel-cmd-set-hud", False],
    ["ixel-cmd-restore", None],
    ["ixel-cmd-minimize", None],
]

# Sends `total` events of the mix from the page, at most BATCH in flight,
# stopping at the time cap; window.soakSent follows the progress.
SEND = """
(async () => {
  const mix = %(mix)s;
  const total = %(total)d;
  const t0 = performance.now();
  const deadline = t0 + %(seconds)f * 1000;
  let sent = 0, failed = 0, firstError = null;
  window.soakSent = 0;
  while (sent < total && performance.now() < deadline) {
    const n = Math.min(%(batch)d, total - sent);
    const batch = [];
    for (let i = 0; i < n; i++) {
      const [event, payload] = mix[(sent + i) %% mix.length];
      batch.push(ixel.emit(event, payload).catch((e) => { failed++; firstError = firstError || String(e && e.message); }));
    }
    await Promise.all(batch);
    sent += n;
    window.soakSent = sent;
  }
  return { sent, failed, first_error: firstError, ms: performance.now() - t0 };
})()
"""


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--events", type=int, default=int(os.environ.get("IXEL_SOAK_EVENTS", 100000)))
    parser.add_argument("--seconds", type=float, default=float(os.environ.get("IXEL_SOAK_SECONDS", 600)))
    args = parser.parse_args()
    if args.events < 1 or args.seconds <= 0:
        parser.error("--events and --seconds must be positive")
    return args


# --- memory -------------------------------------------------------------------

def memory(prog):
    """{"ui": KiB, "web": {pid: KiB}, "network": KiB} of the program's processes."""
    web, network = {}, 0
    for pid in prog.tree():
        name = harness.command_name(pid) or ""
        if name == WEB_PROCESS:
            web[pid] = harness.pss_kib([pid])
        elif pid != prog.pid and name.startswith("WebKit"):
            network += harness.pss_kib([pid])
    return {"ui": harness.pss_kib([prog.pid]), "web": web, "network": network}


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def growth_line(what, before, after):
    grew = after - before
    pct = 100.0 * grew / before if before else 0.0
    note = f"  <- above {GROWTH_NOTE:.0f} %" if pct > GROWTH_NOTE else ""
    return f"{what:<22} before {mib(before):>11}  after {mib(after):>11}  growth {grew / 1024:+.1f} MiB ({pct:+.1f} %){note}"


# --- periodic input -------------------------------------------------------------

class Periodic(threading.Thread):
    """Calls action(n) every `every` seconds until stopped; counts the calls
    and the failures."""

    def __init__(self, every, action):
        super().__init__(daemon=True)
        self.every, self.action = every, action
        self.stopped = threading.Event()
        self.done = self.failed = 0
        self.first_error = None

    def run(self):
        while not self.stopped.wait(self.every):
            try:
                self.action(self.done + self.failed)
                self.done += 1
            except Exception as e:  # noqa: BLE001 - counted and shown at the end
                self.failed += 1
                self.first_error = self.first_error or repr(e)

    def stop(self):
        self.stopped.set()
        self.join(30)


# --- the page ----------------------------------------------------------------------

class Page:
    def __init__(self, dash):
        self.dash = dash

    def eval(self, code, timeout=30):
        return self.dash.eval(code, client=CLIENT, timeout=timeout)

    def emit(self, event, payload):
        answer = self.eval(f"ixel.emit({json.dumps(event)}, {json.dumps(payload)}).then(() => true)")
        if not answer.get("ok"):
            raise RuntimeError(f"the dashboard could not emit {event}: {answer}")

    def send(self, total, seconds):
        code = SEND % {"mix": json.dumps(MIX), "total": total, "seconds": seconds, "batch": BATCH}
        answer = self.eval(code, timeout=seconds + 600)
        if not answer.get("ok"):
            raise RuntimeError(f"the event loop failed: {answer}")
        return answer["value"]


def send_with_progress(page, total, seconds):
    """Runs the page's loop, printing its progress every 30 s."""
    result = {}

    def run():
        try:
            result["value"] = page.send(total, seconds)
        except Exception as e:  # noqa: BLE001 - reported by the caller
            result["error"] = e

    worker = threading.Thread(target=run, daemon=True)
    started = time.monotonic()
    worker.start()
    while worker.is_alive():
        worker.join(30)
        if worker.is_alive():
            try:
                sent = page.eval("window.soakSent || 0", timeout=30).get("value")
            except TimeoutError:
                sent = "?"
            print(f"  {time.monotonic() - started:6.0f} s: {sent} events sent", flush=True)
    if "error" in result:
        raise result["error"]
    return result["value"]


# --- afterwards ---------------------------------------------------------------------

def panel_shown(prog):
    wid = xwin.program_windows(prog.pid).get("panel")
    return wid is not None and xwin.is_viewable(wid)


def check_windows(t, prog, page, bubble, hud):
    t.check("the program is still running", prog.alive())
    answer = page.eval("ixel.call('app.name')")
    t.equal("the dashboard answers", answer.get("value"), "Ixel")

    page.emit("ixel-cmd-restore", None)
    t.check("ixel-cmd-restore shows the panel", xwin.wait_for(lambda: panel_shown(prog), 20, 0.1))
    time.sleep(1)  # the toolkit learns of the restored state from the window manager
    xwin.key("ctrl+shift+j")
    t.check("Ctrl+Shift+J puts the panel away", xwin.wait_for(lambda: not panel_shown(prog), 20, 0.1))
    t.check("the bubble is mapped", xwin.wait_viewable(bubble, 20))

    page.emit("ixel-cmd-set-hud", True)
    if t.check("ixel-cmd-set-hud true shows the HUD", xwin.wait_viewable(hud, 20)):
        page.emit("ixel-hud", {"type": "state", "state": "thinking"})
        page.emit("ixel-hud", {"type": "state", "state": "listening"})

        def green():
            return dot_hue(xwin.screenshot(rect=xwin.outer_rect(hud))) == "green"

        followed = xwin.wait_for(green, 30, 0.2)
        xwin.screenshot(harness.artifact("hud-after.png"), rect=xwin.outer_rect(hud))
        t.check("the HUD follows the last caption message (green dot)", followed)
    page.emit("ixel-cmd-set-hud", False)
    t.check("ixel-cmd-set-hud false hides the HUD", xwin.wait_for(lambda: not xwin.is_viewable(hud), 20, 0.1))


def check_final_state(t, page, bubble):
    page.eval("ixel.listen('ixel-state', (e) => { window.soakLast = e.payload; }).then(() => true)")
    page.emit("ixel-cmd-set-state", "thinking")
    heard = xwin.wait_for(lambda: page.eval("window.soakLast").get("value") == "thinking", 20, 0.2)
    t.check("the last state sent is the one broadcast ('thinking')", heard,
            page.eval("window.soakLast").get("value"))
    g = xwin.geometry(bubble)
    rect = (g.x, g.y, g.width, g.height)
    shown, _image, visor, whole = capture_look(rect, "thinking", timeout=30)
    xwin.screenshot(harness.artifact("bubble-after.png"), rect=(g.x - 16, g.y - 16, g.width + 32, g.height + 32))
    t.check("the bubble shows the last state sent ('thinking')", shown, f"visor {visor}, window {whole}")


# --- the run ---------------------------------------------------------------------------

def soak(t, args):
    subprocess.run(["xsetroot", "-solid", BACKGROUND], check=False)
    xwin.start_helper_window("backdrop", BACKGROUND)
    xwin.move_pointer(*AWAY)
    watcher = sni.start_watcher(os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "sni-items.txt"))
    try:
        run(t, args, watcher)
    finally:
        watcher.stop()


def run(t, args, watcher):
    dash = Dashboard()
    since = dash.mark()
    prog, bubble = harness.start_with_bubble(t)
    if bubble is None:
        return
    if not t.check("the dashboard loads", dash.wait_report("loaded", since=since, timeout=60)):
        return
    item = watcher.wait_item(timeout=40)
    if not t.check("the program registers a tray item", item is not None):
        return
    hud = xwin.program_windows(prog.pid).get("hud")
    service, path = item
    menu_path = str(sni.item_properties(service, path).get("Menu"))
    ids = {n["props"].get("label"): n["id"] for n in sni.menu_layout(service, menu_path)}
    tray_items = [ids.get("Pause / resume listening"), ids.get("Show / hide Ixel")]
    if not t.check("the tray menu has its items", None not in tray_items, ids):
        return

    # Without the page's own event reports: 100,000 of them would load the
    # test server, not the program. A new client name, since the old page
    # may take one more action on its way out.
    since = dash.mark()
    dash.act("navigate", url=f"/dashboard?client={CLIENT}&autoplay=0&listen=none")
    if not t.check("the dashboard reloads for the run",
                   dash.wait_report("loaded", client=CLIENT, since=since, timeout=60)):
        return
    page = Page(dash)

    tray = Periodic(TRAY_EVERY, lambda n: sni.click(service, menu_path, tray_items[n % 2]))
    shortcut = Periodic(SHORTCUT_EVERY, lambda n: xwin.key("ctrl+shift+j"))

    # A short warm-up with everything involved, so that "before" is taken
    # after the first-use allocations (first map of each window and so on).
    warm = min(WARM_UP_EVENTS, args.events)
    print(f"warm-up: {warm} events, one tray choice of each kind, one shortcut press", flush=True)
    page.send(warm, 120)
    for n in range(2):
        sni.click(service, menu_path, tray_items[n])
        xwin.key("ctrl+shift+j")
        time.sleep(1)
    time.sleep(5)
    before = memory(prog)

    print(f"run: {args.events} events (cap {args.seconds:.0f} s), tray every {TRAY_EVERY:.0f} s, "
          f"Ctrl+Shift+J every {SHORTCUT_EVERY:.0f} s", flush=True)
    tray.start()
    shortcut.start()
    try:
        result = send_with_progress(page, args.events, args.seconds)
    finally:
        tray.stop()
        shortcut.stop()
    time.sleep(5)  # let the window manager and the pages work off what is queued
    after_run = memory(prog)

    check_windows(t, prog, page, bubble, hud)
    check_final_state(t, page, bubble)

    seconds = result["ms"] / 1000
    print()
    print(f"events sent:      {result['sent']} of {args.events} in {seconds:.1f} s "
          f"({result['sent'] / seconds:.0f} events/s){'  (stopped at the time cap)' if result['sent'] < args.events else ''}")
    print(f"events refused:   {result['failed']}" + (f" (first: {result['first_error']})" if result["failed"] else ""))
    print(f"tray choices:     {tray.done} ({tray.failed} failed{', first: ' + tray.first_error if tray.failed else ''})")
    print(f"Ctrl+Shift+J:     {shortcut.done} ({shortcut.failed} failed{', first: ' + shortcut.first_error if shortcut.failed else ''})")
    print(growth_line("UI process PSS", before["ui"], after_run["ui"]))
    print(growth_line("web processes PSS", sum(before["web"].values()), sum(after_run["web"].values())))
    for pid in sorted(set(before["web"]) | set(after_run["web"])):
        if pid in before["web"] and pid in after_run["web"]:
            print("  " + growth_line(f"web process {pid}", before["web"][pid], after_run["web"][pid]))
        else:
            print(f"  web process {pid}: {'gone' if pid in before['web'] else 'new'} "
                  f"({mib(before['web'].get(pid, after_run['web'].get(pid, 0)))})")
    print(growth_line("network process PSS", before["network"], after_run["network"]))
    print(json.dumps({"events": result["sent"], "seconds": seconds, "events_per_s": result["sent"] / seconds,
                      "refused": result["failed"], "tray_choices": tray.done, "shortcut_presses": shortcut.done,
                      "pss_kib_before": before, "pss_kib_after": after_run}, default=str))
    prog.stop()


def main():
    args = parse_args()
    harness.require_test_dashboard()
    harness.run(lambda t: soak(t, args))


if __name__ == "__main__":
    main()
