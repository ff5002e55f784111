#!/usr/bin/python3
"""A granted page that tries to freeze or exhaust the program: menus that
share a submenu a thousand times over, one event to a thousand listeners
with a payload of megabytes, global shortcuts on the desktop's editing keys
and a tray icon folder in the user's documents. Each is refused with a clear
reply, a click on the bubble brings the panel up within a second while they
run, and nothing is made outside the program's own folders.

(The bound on long reads of the page scheme is not tried here: the test
build embeds a stand-in speech model of a few hundred bytes and no other
long file; tests/shell/asset_stream_test.cpp drives it on a real stream.)"""

import os
import time

import harness
import xwin
from harness import Dashboard

CLIENT = "bounds"

# Starts every attack at once and keeps their outcomes in window.bounds.
ATTACKS = r"""
(() => {
  const outcome = (p) => p.then((value) => ({ ok: true, value }), (e) => ({ ok: false, error: String(e && e.message) }));
  const call = (operation, args) => ixel.call(operation, args);
  const results = {};
  const timed = async (name, body) => {
    const start = performance.now();
    results[name] = await body();
    results[name].ms = Math.round(performance.now() - start);
  };
  const menus = async () => {
    const shared = await call("menu.new", { kind: "submenu" });
    const items = await Promise.all(Array.from({ length: 1000 }, () => call("menu.new", { kind: "item" })));
    await call("menu.append", { menu: shared, items });
    // 1000 places x 1001 entries; and the level above it would be 10^9.
    return outcome(call("menu.new", { kind: "submenu", items: Array(1000).fill(shared) }));
  };
  const fanOut = async () => {
    for (let i = 0; i < 1024; i++) await ixel.listen("bounds-wide", () => {});
    return outcome(ixel.emit("bounds-wide", "x".repeat((4 << 20) - 4096)));
  };
  const shortcuts = async () => ({ ok: true, value: await Promise.all(
      ["Control+C", "Control+V", "Control+Z"].map((s) => outcome(call("shortcut.register", { shortcut: s })))) });
  const folder = async () => {
    const home = await call("path.resolve_directory", { directory: "home" });
    const path = home + "/Documents/bounds-icons";
    return { ok: true, value: { path, tray: await outcome(call("tray.new", { temp_dir_path: path })) } };
  };
  window.bounds = { results };
  timed("menus", menus);
  timed("fan_out", fanOut);
  timed("shortcuts", shortcuts);
  timed("folder", folder);
  return true;
})()
"""

NAMES = ("menus", "fan_out", "shortcuts", "folder")


def test(t):
    harness.require_test_dashboard()
    dash = Dashboard()
    since = dash.mark()
    prog, bubble = harness.start_with_bubble(t)
    if bubble is None:
        return
    panel = xwin.program_windows(prog.pid).get("panel")
    if not t.check("the dashboard loads in the panel", dash.wait_report("loaded", since=since, timeout=60)):
        return
    if not harness.reload_quiet_dashboard(t, dash, CLIENT):
        return

    started = dash.eval(ATTACKS, client=CLIENT)
    t.check("the attacks start", started.get("ok"), started)
    time.sleep(0.3)
    x, y, width, height = xwin.outer_rect(bubble)
    clicked = time.monotonic()
    xwin.click(x + width // 2, y + height // 2)
    shown = xwin.wait_for(lambda: panel is not None and xwin.is_viewable(panel), timeout=10) is not None
    took = time.monotonic() - clicked
    t.check(f"a click on the bubble brings the panel up within 1 s while they run ({took:.2f} s)",
            shown and took <= 1.0)

    results = {}
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        results = dash.eval("window.bounds.results", client=CLIENT).get("value") or {}
        if all(name in results for name in NAMES):
            break
        time.sleep(0.5)
    t.equal("every attack has its answer", sorted(results), sorted(NAMES))

    menus = results.get("menus") or {}
    t.check("a menu that shares a submenu 1000 times is refused",
            not menus.get("ok") and "would draw more than 5000 entries" in str(menus.get("error")), menus)
    fan_out = results.get("fan_out") or {}
    t.check("an event of 4 MiB to 1024 listeners is refused",
            not fan_out.get("ok") and "more than 64 MiB at once" in str(fan_out.get("error")), fan_out)
    keys = (results.get("shortcuts") or {}).get("value") or []
    t.check("shortcuts on the desktop's editing keys are refused",
            len(keys) == 3 and all(not k.get("ok") and "belongs to every application" in str(k.get("error"))
                                   for k in keys), keys)
    folder = (results.get("folder") or {}).get("value") or {}
    tray = folder.get("tray") or {}
    t.check("a tray icon folder in the user's documents is refused",
            not tray.get("ok") and "the program's own folders" in str(tray.get("error")), folder)
    t.check("and no folder is made there", folder.get("path") and not os.path.exists(folder["path"]), folder)
    t.check("the program is still running", prog.alive())
    answer = dash.eval("ixel.call('app.name')", client=CLIENT)
    t.equal("a normal call still works", answer.get("value"), "Ixel")
    prog.stop()


if __name__ == "__main__":
    harness.run(test)
