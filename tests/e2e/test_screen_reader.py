#!/usr/bin/python3
"""What a screen reader finds of the program through AT-SPI: every window
has a name; the bubble is a push button "Ixel" whose description is the
current state and the show shortcut's keys, following each state change, and
so is the tab it folds into; the HUD's captions are a polite live region
that holds the caption's text, and showing them never moves the focus.

Runs in a session with --accessibility (a private accessibility bus)."""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import harness  # noqa: E402
import xwin  # noqa: E402
from harness import Dashboard  # noqa: E402

SHORTCUT = "Ctrl+Shift+J"
CAPTION = "What is the weather like on Mars"


def program_apps(pid):
    """The program's accessible applications: its own and those of the
    engine's web processes that hold its pages."""
    desktop = Atspi.get_desktop(0)
    apps = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None:
            apps.append(app)
    return [a for a in apps if a.get_process_id() == pid]


def walk(node, depth=0):
    """Every accessible below `node`, depth first (nodes that vanish while
    walked are skipped)."""
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def fresh(node):
    node.clear_cache()
    return node


def windows(pid):
    """(role name, accessible name) of the program's top-level windows."""
    found = []
    for app in program_apps(pid):
        fresh(app)
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            found.append((window.get_role_name(), window.get_name()))
    return found


def buttons_named_ixel(pid):
    """[(description, width)] of the push buttons named "Ixel" in the program."""
    found = []
    for app in program_apps(pid):
        for node in walk(fresh(app)):
            try:
                if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == "Ixel":
                    found.append((node.get_description(), node.get_extents(Atspi.CoordType.SCREEN).width))
            except Exception:
                continue
    return found


def press_button(pid):
    """Runs the first action of the push button "Ixel"; False when none."""
    for app in program_apps(pid):
        for node in walk(fresh(app)):
            try:
                if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == "Ixel":
                    return Atspi.Action.do_action(node.get_action_iface(), 0)
            except Exception:
                continue
    return False


def text_of(node):
    try:
        text = node.get_text_iface()
        return Atspi.Text.get_text(text, 0, -1) if text else ""
    except Exception:
        return ""


def live_regions(pid):
    """[(live attribute, text below)] of the program's polite or assertive regions."""
    found = []
    for app in program_apps(pid):
        for node in walk(fresh(app)):
            try:
                attributes = node.get_attributes() or {}
            except Exception:
                continue
            if attributes.get("live") in ("polite", "assertive") and node.get_role() == Atspi.Role.LOG:
                found.append((attributes.get("live"), " ".join(text_of(n) for n in walk(node))))
    return found


def wait_button(t, name, pid, description, width):
    found = xwin.wait_for(lambda: (description, width) in buttons_named_ixel(pid), timeout=15)
    t.check(name, found, buttons_named_ixel(pid))


def test(t):
    harness.require_test_dashboard()
    dash = Dashboard()
    since = dash.mark()
    prog, bubble = harness.start_with_bubble(t)
    if not bubble or not harness.dashboard_listens(t, dash, since):
        return

    wait_button(t, "the bubble is a push button 'Ixel' described by its state and the shortcut", prog.pid,
                f"idle; {SHORTCUT} shows the assistant", 72)

    def emit(event, payload):
        t.check(f"the dashboard emits {event}", dash.act("emit", event=event, payload=payload).get("ok"))

    for state in ("listening", "thinking", "idle"):
        emit("ixel-cmd-set-state", state)
        wait_button(t, f"after the state {state} the description says it", prog.pid,
                    f"{state}; {SHORTCUT} shows the assistant", 72)

    # Pressed through AT-SPI, the button brings the panel up as a click does
    # (and the bubble makes way for it, so it is put back afterwards).
    panel = xwin.program_windows(prog.pid).get("panel")
    t.check("press the button through its action", press_button(prog.pid))
    t.check("the button's press shows the panel", xwin.wait_for(lambda: xwin.is_viewable(panel), timeout=10))
    for label, op in (("panel", "window.hide"), ("bubble", "window.show")):
        t.check(f"{op} of the {label}", dash.act("call", operation=op, args={"label": label}).get("ok"))
    t.check("the bubble is back", xwin.wait_viewable(bubble, 10))

    # Folded into the tab: the tab is the button, with the same description.
    emit("ixel-cmd-set-state", "speaking")
    g = xwin.geometry(bubble)
    xwin.click(g.x + g.width // 2, g.y + g.height // 2, button=3)
    wait_button(t, "the tab is a push button 'Ixel' with the state and the shortcut", prog.pid,
                f"speaking; {SHORTCUT} shows the assistant", 14)

    # Captions: a polite live region holding the caption's text.
    focus_before = xwin.active_window()
    emit("ixel-cmd-set-hud", True)
    hud = xwin.wait_for_role("hud", pid_=prog.pid)
    t.check("the HUD is shown", hud is not None and xwin.wait_viewable(hud, 10))
    emit("ixel-hud", {"type": "you", "text": CAPTION})
    found = xwin.wait_for(lambda: any(live == "polite" and CAPTION in text for live, text in live_regions(prog.pid)),
                          timeout=15)
    t.check("the caption's text is in a polite live region", found, live_regions(prog.pid))
    t.equal("showing the captions leaves the focus where it was", xwin.active_window(), focus_before)

    # The tree holds the shown windows: with the panel up, all three.
    t.check("the panel is shown", dash.act("call", operation="window.show", args={"label": "panel"}).get("ok"))
    named = xwin.wait_for(lambda: len(windows(prog.pid)) >= 3 and all(name for _, name in windows(prog.pid)),
                          timeout=15)
    t.check("every window of the program has an accessible name", named, windows(prog.pid))


if __name__ == "__main__":
    harness.run(test)
