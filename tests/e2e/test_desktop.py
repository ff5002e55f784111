#!/usr/bin/python3
"""On a real desktop (session.sh --desktop gnome or xfce), as a user meets
the program there, with input through the desktop itself:

- start: the bubble is round (the window beneath shows at its corner) and
  above an ordinary window that has the focus;
- six presses of Ctrl+Shift+J from a focused X11 window toggle the panel six
  times (on GNOME the keys go through the compositor to XWayland);
- a click on the bubble brings the panel up with the focus;
- a second launch brings the panel up and ends with status 0;
- the launcher's actions show and hide the panel and play the preview;
- calm idle after a click, a drag and the preview (calm_after.py);
- the tray: on Xfce the panel's notification area hosts the item, with its
  four items, and "Quit" ends the program with status 0; on GNOME, which
  shows no tray icons, one notice names the shortcut and the launcher's
  actions, and the portal's warning names only what works there."""

import os
import subprocess
import time

import calm_after
import desktop_input
import harness
import inspector
import sni
import xwin
from test_shortcut import log_text, panel_shown, wait_panel
from test_single_instance import NO_TRAY, activate_action, second_launch
from test_tray import MENU

INSPECTOR_PORT = 3019
PRESSES = 6
WATCHER = "org.kde.StatusNotifierWatcher"


def put_helper_under(helper, bubble):
    """Moves and widens the helper window so that it lies under the bubble
    with a margin all round; its outer rectangle."""
    x, y, w, h = xwin.outer_rect(bubble)
    subprocess.run(["xdotool", "windowsize", str(helper), str(w + 240), str(h + 160),
                    "windowmove", str(helper), str(max(x - 120, 0)), str(max(y - 80, 0))], check=False, timeout=10)
    time.sleep(1)
    return xwin.outer_rect(helper)


def inside(rect, point):
    x, y, w, h = rect
    return x <= point[0] < x + w and y <= point[1] < y + h


def check_start(t, desktop, bubble, helper, helper_title):
    rect = xwin.outer_rect(bubble)
    under = put_helper_under(helper, bubble)
    spot = (under[0] + 20, under[1] + under[3] - 20)  # on the helper, away from the bubble
    desktop.click(*spot)
    t.equal("an ordinary window has the focus", xwin.wait_value(desktop.focused_title, helper_title), helper_title)
    covered = all(inside(under, p) for p in ((rect[0] - 4, rect[1] - 4), (rect[0] + rect[2] + 4, rect[1] + rect[3] + 4)))
    t.check("the focused window lies under the bubble", covered, f"bubble {rect}, window {under}")
    margin = 4
    picture = desktop.picture((rect[0] - margin, rect[1] - margin, rect[2] + 2 * margin, rect[3] + 2 * margin))
    desktop.save(harness.artifact("start.png"), (rect[0] - 40, rect[1] - 40, rect[2] + 80, rect[3] + 80))
    outside = picture.pixel(1, 1)
    corner = picture.pixel(margin + 2, margin + 2)
    centre = picture.pixel(margin + rect[2] // 2, margin + rect[3] // 2)
    t.check("the bubble is round: the window beneath shows at its corner", xwin.close_colour(corner, outside, 12),
            f"corner {corner}, beneath {outside}")
    t.check("the bubble is above the focused window: the robot shows at its centre",
            not xwin.close_colour(centre, outside, 12), f"centre {centre}, beneath {outside}")


def check_shortcut(t, desktop, prog, helper_spot):
    """Six presses from the focused helper window, each waited for."""
    desktop.click(*helper_spot)
    time.sleep(0.5)
    toggles = 0
    shown = panel_shown(prog.pid)
    for _ in range(PRESSES):
        desktop.key("ctrl", "shift", "j", hold=0.1)
        if xwin.wait_for(lambda: panel_shown(prog.pid) != shown, timeout=4) is not None:
            toggles += 1
            shown = not shown
        time.sleep(0.4)
    t.equal(f"{PRESSES} presses of Ctrl+Shift+J toggle the panel {PRESSES} times", toggles, PRESSES)
    if shown:
        activate_action("show")
        wait_panel(prog.pid, False)


def check_click(t, desktop, prog, bubble):
    x, y, w, h = xwin.outer_rect(bubble)
    desktop.click(x + w // 2, y + h // 2)
    t.check("a click on the bubble brings the panel up", wait_panel(prog.pid, True))
    panel = xwin.program_windows(prog.pid).get("panel")
    title = xwin.title(panel) if panel else None
    t.equal("the panel has the focus", xwin.wait_value(desktop.focused_title, title), title)
    desktop.move_pointer(*calm_after.away_from(bubble))
    activate_action("show")
    t.check("the launcher's 'show' puts it away", wait_panel(prog.pid, False))


def check_launches(t, prog):
    code, took, own, _output = second_launch("second")
    t.equal("a second launch ends with status 0", code, 0)
    t.equal("a second launch makes no window", sorted(own), [])
    t.check("a second launch brings the panel up", wait_panel(prog.pid, True))
    activate_action("show")
    t.check("the launcher's 'show' puts it away", wait_panel(prog.pid, False))
    activate_action("show")
    t.check("the launcher's 'show' brings it up", wait_panel(prog.pid, True))
    activate_action("show")
    wait_panel(prog.pid, False)


def registered_items():
    out = subprocess.run(["gdbus", "call", "--session", "--dest", WATCHER, "--object-path", "/StatusNotifierWatcher",
                          "--method", "org.freedesktop.DBus.Properties.Get", WATCHER,
                          "RegisteredStatusNotifierItems"], capture_output=True, text=True, timeout=10).stdout
    return [s.strip(" '") for s in out.split("[", 1)[-1].split("]", 1)[0].split(",") if s.strip(" '")]


def check_tray_and_quit(t, prog):
    if desktop_input.KIND != "xfce":
        lines = log_text(prog).splitlines()
        t.check("no tray: one notice names the shortcut and the launcher's actions", lines.count(NO_TRAY) == 1)
        portal = [line for line in lines if "GlobalShortcuts portal" in line]
        t.check("one warning that the portal did not bind the shortcut", len(portal) == 1, portal)
        t.check("it names what works here, the bubble and the launcher's actions, and no tray",
                all("the bubble and the launcher's actions" in line and "tray" not in line for line in portal), portal)
        done = activate_action("quit")
        t.check("the launcher's 'quit' answers", done.returncode == 0, done.stderr)
        t.equal("'quit' ends the program with status 0", prog.exit_status(15), 0)
        return
    own = [i for i in registered_items() if i.startswith(":")]
    item = next(iter(own), None)
    if not t.check("the panel's notification area hosts the program's item", item is not None, registered_items()):
        return
    t.check("with a tray host there is no notice of its absence", "shows no tray icons" not in log_text(prog))
    service, _, path = item.partition("/")
    menu_path = str(sni.item_properties(service, "/" + path).get("Menu"))
    layout = sni.menu_layout(service, menu_path)
    t.equal("the tray's four items", [n["props"].get("label") for n in layout], [m[0] for m in MENU])
    quit_id = next((n["id"] for n in layout if n["props"].get("label") == "Quit"), None)
    if quit_id is not None:
        sni.click(service, menu_path, quit_id)
        t.equal("the tray's 'Quit' ends the program with status 0", prog.exit_status(15), 0)


def test(t):
    if desktop_input.KIND not in ("gnome", "xfce"):
        harness.skip("needs session.sh --desktop gnome or xfce")
    desktop = desktop_input.open_desktop()
    helper_title = f"ixel-e2e-focus-{os.getpid()}"
    helper_proc, helper = xwin.start_helper_window("focus", name=helper_title)
    prog, bubble = harness.start_with_bubble(t, env=inspector.inspector_env(INSPECTOR_PORT))
    try:
        if bubble is None:
            return
        if not t.check("the program finishes its setup", xwin.wait_for(lambda: "launcher's actions" in log_text(prog)
                                                                          or registered_items(), timeout=60)):
            return
        check_start(t, desktop, bubble, helper, helper_title)
        under = xwin.outer_rect(helper)
        check_shortcut(t, desktop, prog, (under[0] + 20, under[1] + under[3] - 20))
        check_click(t, desktop, prog, bubble)
        check_launches(t, prog)
        page = inspector.Page(INSPECTOR_PORT, calm_after.BUBBLE_PAGE)
        calm_after.shorten_quiet_time(page)
        calm_after.check(t, desktop, page, prog, bubble)
        page.close()
        check_tray_and_quit(t, prog)
    finally:
        prog.stop()
        helper_proc.kill()
        desktop.close()


if __name__ == "__main__":
    harness.run(test)
