#!/usr/bin/python3
"""Global shortcut in a Wayland session, through Debian's xdg-desktop-portal
frontend and a test backend (shortcut_portal.py): the program binds
Ctrl+Shift+J with its preferred trigger; an Activated signal brings the panel
up beside the bubble and a second puts it away; a press reaching the program
both through the portal and the X11 grab toggles once; the tray shows the
trigger the desktop reports. A second launch hands over to the running copy
and never reaches the portal.
Where the portal has no GlobalShortcuts interface, or refuses the bind, or
the desktop closes the session, the program stays up, warns once and the
X11 grab still toggles."""

import os
import time

import harness
import sni
import xwin
from harness import Program
from shortcut_portal import Portal
from test_choreography import check_panel_place, panel_outer
from test_shortcut import log_text, panel_shown, wait_panel

WAYLAND = {"XDG_SESSION_TYPE": "wayland"}
SHORTCUT_ID = "toggle-panel"
WARNING = "is not bound through the desktop's GlobalShortcuts portal"


def warnings(prog):
    return [line for line in log_text(prog).splitlines() if WARNING in line]


def show_item(service, path):
    props = sni.item_properties(service, path)
    layout = sni.menu_layout(service, str(props.get("Menu")))
    return layout[0]["props"] if layout else {}


def wait_show_item(service, path, predicate, timeout=10):
    """The first item's properties once they fulfil predicate, or as they
    are after the timeout."""
    xwin.wait_for(lambda: predicate(show_item(service, path)), timeout=timeout)
    return show_item(service, path)


def check_portal_failure(t, prog, what, reason, timeout=30):
    """After a failure of the portal: one warning naming `reason`, the X11
    grab still toggles, the program stays up and warns no more."""
    t.check(f"{what}: one warning naming it", xwin.wait_for(lambda: len(warnings(prog)) == 1, timeout)
            and reason in warnings(prog)[0], log_text(prog)[-2000:])
    xwin.key("ctrl+shift+j")
    t.check(f"{what}: the X11 grab still brings the panel up", wait_panel(prog.pid, True))
    xwin.key("ctrl+shift+j")
    t.check(f"{what}: and puts it away", wait_panel(prog.pid, False))
    t.check(f"{what}: the program stays up", prog.alive())
    t.equal(f"{what}: still one warning", len(warnings(prog)), 1)


def start(t, watcher, name):
    """Starts the program in a Wayland session; (program, its tray item)."""
    before = len(watcher.items())
    prog = Program(env=WAYLAND, name=name).start()
    registered = xwin.wait_for(lambda: len(watcher.items()) > before, timeout=40)
    t.check(f"{name}: the program finishes its setup (tray item)", registered, f"alive: {prog.alive()}")
    return prog, (watcher.items()[before] if registered else None)


def bound_session(t, portal, watcher):
    prog, item = start(t, watcher, "bound")
    bind = portal.wait_call("BindShortcuts")
    if not t.check("the program binds a shortcut through the portal", bind is not None, portal.calls()):
        return prog
    t.equal("one shortcut, with its id, description and preferred trigger", bind["shortcuts"],
            [[SHORTCUT_ID, {"description": "Show or hide the Ixel panel", "preferred_trigger": "CTRL+SHIFT+j"}]])
    t.equal("the session was created first", [c["call"] for c in portal.calls()], ["CreateSession", "BindShortcuts"])

    if item is not None:
        props = wait_show_item(*item, lambda p: p.get("shortcut") != [["Control", "Shift", "j"]])
        t.equal("the tray item shows the trigger the desktop bound", props.get("shortcut"), [["Alt", "Super", "i"]])
        t.equal("and keeps its label", props.get("label"), "Show / hide Ixel")

    bubble = xwin.wait_for_role("bubble", timeout=20, pid_=prog.pid)
    panel = xwin.program_windows(prog.pid).get("panel")
    t.equal("Activated reaches the program's session", portal.activate(SHORTCUT_ID), 1)
    t.check("Activated brings the panel up", wait_panel(prog.pid, True))
    check_panel_place(t, panel, panel_outer(*xwin.outer_rect(panel)[2:]), "beside the bubble")
    t.check("the bubble is hidden", bubble is not None and xwin.wait_for(lambda: not xwin.is_viewable(bubble), 10))
    portal.activate(SHORTCUT_ID)
    t.check("a second Activated puts it away", wait_panel(prog.pid, False))
    t.check("and the bubble is back", bubble is not None and xwin.wait_viewable(bubble, 10))

    # The same press by both paths, as where an X11 window has the focus.
    xwin.key("ctrl+shift+j")
    portal.activate(SHORTCUT_ID)
    t.check("a press by both paths brings the panel up", wait_panel(prog.pid, True))
    time.sleep(1.0)
    t.check("and toggles only once", panel_shown(prog.pid))
    portal.activate(SHORTCUT_ID)
    t.check("the next press puts it away", wait_panel(prog.pid, False))
    t.equal("no warning while the portal works", warnings(prog), [])
    return prog


def test(t):
    folder = os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "portal")
    watcher = sni.start_watcher(os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "sni-items.txt"))
    try:
        # No GlobalShortcuts backend: the session bus starts Debian's portal
        # on demand, which then has no such interface.
        prog, _ = start(t, watcher, "no-interface")
        check_portal_failure(t, prog, "no interface", "no GlobalShortcuts interface", timeout=40)
        prog.stop()

        portal = Portal(os.path.join(folder, "refuse"), mode="refuse", log=harness.artifact("portal-refuse.log"))
        try:
            prog, _ = start(t, watcher, "refused")
            check_portal_failure(t, prog, "refused", "refused to bind")
            prog.stop()
        finally:
            portal.stop()

        portal = Portal(os.path.join(folder, "bind"), trigger="Super+Alt+I", log=harness.artifact("portal-bind.log"))
        try:
            prog = bound_session(t, portal, watcher)
            second = Program(name="second-instance", env=WAYLAND).start()
            code = second.exit_status(20)
            t.equal("a second launch in a Wayland session hands over and ends with status 0", code, 0)
            second.stop()
            t.check("the running copy brings its panel up", wait_panel(prog.pid, True))
            xwin.key("ctrl+shift+j")
            t.check("and the shortcut puts it away again", wait_panel(prog.pid, False))
            t.check("the first instance keeps running", prog.alive())
            t.equal("the second instance never reached the portal", len(portal.calls("CreateSession")), 1)

            t.equal("the desktop closes the session", portal.close_all(), 1)
            check_portal_failure(t, prog, "closed", "closed the shortcut session", timeout=10)
            prog.stop()
        finally:
            portal.stop()
    finally:
        watcher.stop()


if __name__ == "__main__":
    harness.run(test)
