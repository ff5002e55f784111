#!/usr/bin/python3
"""Built-in operations as the dashboard calls them through ixel.call: one
representative call per group with its reply, window actions read back from
the X server, bad input refused without effect, operations that are not
granted refused, handles that do not survive their page, and memory that
stays flat while a page creates and releases 10,000 images and menus."""

import base64
import os
import re
import struct
import time
import zlib

import harness
import sni
import xwin
from harness import Dashboard, Program

MIB = 1024


def png_bytes(width, height, rgba):
    """A minimal RGBA PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Page:
    """The dashboard page (or another test page) in the panel, calling the
    host through the bridge."""

    def __init__(self, dash, client="dashboard"):
        self.dash = dash
        self.client = client

    def call(self, operation, args=None, timeout=20):
        return self.dash.act("call", client=self.client, timeout=timeout, operation=operation, args=args or {})

    def value(self, operation, args=None):
        result = self.call(operation, args)
        if not result.get("ok"):
            raise AssertionError(f"{operation} {args}: {result.get('error')}")
        return result.get("value")


def check_replies(t, page, env):
    """One table, one representative call (or a few) per group."""
    rgba = bytes(range(8))  # 2 x 1 pixels
    png = png_bytes(3, 2, bytes([255, 0, 0, 255]) * 6)
    version = re.compile(r"^webkit2gtk \d+\.\d+\.\d+ / gtk 3\.\d+\.\d+$")
    config = env["XDG_CONFIG_HOME"]
    cases = [
        # (operation, args, check(value) -> bool)
        ("app.name", {}, lambda v: v == "Ixel"),
        ("app.version", {}, lambda v: v == "0.1.0"),
        ("app.shell_version", {}, lambda v: bool(version.match(v))),
        ("app.bundle_type", {}, lambda v: v == "plain build"),
        ("app.supports_multiple_windows", {}, lambda v: v is True),
        ("app.show_shortcut", {}, lambda v: v == "Ctrl+Shift+J"),
        ("window.list", {}, lambda v: sorted(v) == ["bubble", "hud", "panel"]),
        ("window.title", {"label": "bubble"}, lambda v: v == "Ixel"),
        ("window.theme", {}, lambda v: v in ("light", "dark")),
        ("window.is_visible", {"label": "bubble"}, lambda v: v is True),
        ("window.is_visible", {}, lambda v: v is False),  # the caller's own window: the hidden panel
        ("window.is_decorated", {"label": "bubble"}, lambda v: v is False),
        ("window.is_always_on_top", {"label": "bubble"}, lambda v: v is True),
        ("window.scale_factor", {"label": "bubble"}, lambda v: v == 1),
        ("window.inner_size", {"label": "bubble"}, lambda v: v == {"width": 72, "height": 72}),
        ("window.activity_name", {}, lambda v: v.get("available") is False),
        ("window.scene_identifier", {}, lambda v: v.get("available") is False),
        ("window.monitor_from_point", {"x": 5000, "y": 10}, lambda v: v is None),
        ("window.cursor_position", {}, lambda v: set(v) == {"x", "y"}),
        ("webview.list", {}, lambda v: sorted(v) == ["bubble", "hud", "panel"]),
        ("webview.bounds", {"label": "bubble"},
         lambda v: v == {"position": {"x": 0, "y": 0}, "size": {"width": 72, "height": 72}}),
        ("path.join", {"paths": ["a", "b/", "..", "c.txt"]}, lambda v: v == "a/c.txt"),
        ("path.normalize", {"path": "/a//b/../c/."}, lambda v: v == "/a/c"),
        ("path.extname", {"path": "/x/archive.tar.gz"}, lambda v: v == ".gz"),
        ("path.resolve_directory", {"directory": "config"}, lambda v: v == config),
        ("path.resolve_directory", {"directory": "app-config", "path": "a/b.json"},
         lambda v: v == f"{config}/com.velmor.ixel.desktop/a/b.json"),
        ("image.from_bytes", {"bytes": base64.b64encode(png).decode()}, lambda v: isinstance(v, int)),
        ("menu.create_default", {}, lambda v: isinstance(v, int)),
        ("tray.get_by_id", {"id": "nothing"}, lambda v: v is None),
    ]
    for operation, args, ok in cases:
        result = page.call(operation, args)
        value = result.get("value")
        t.check(f"{operation} {args or ''}".strip(), result.get("ok") and ok(value), result)

    monitors = page.value("window.available_monitors")
    t.equal("one monitor, the whole 1920x1080 screen",
            [(m["position"], m["size"], m["scale_factor"]) for m in monitors],
            [({"x": 0, "y": 0}, {"width": 1920, "height": 1080}, 1)])
    primary = page.value("window.primary_monitor")
    t.equal("the primary monitor is that one", primary and primary["size"], {"width": 1920, "height": 1080})
    current = page.value("window.current_monitor", {"label": "bubble"})
    t.equal("the bubble's monitor is that one", current and current["size"], {"width": 1920, "height": 1080})

    image = page.value("image.new_rgba", {"width": 2, "height": 1, "rgba": list(rgba)})
    t.equal("image.size", page.value("image.size", {"image": image}), {"width": 2, "height": 1})
    back = page.value("image.rgba", {"image": image})
    t.equal("image.rgba gives the pixels back", base64.b64decode(back["rgba"]), rgba)

    menu = page.value("menu.new", {"kind": "menu"})
    check = page.value("menu.new", {"kind": "check", "id": "mute", "text": "Mute", "accelerator": "Ctrl+M"})
    item = page.value("menu.new", {"kind": "item", "id": "hello", "text": "Hello", "icon": image})
    page.value("menu.append", {"menu": menu, "items": [check, item]})
    page.value("menu.insert", {"menu": menu, "items": page.value("menu.new", {"kind": "separator"}), "position": 1})
    page.value("menu.set_checked", {"item": check, "checked": True})
    t.equal("menu.items", [(i["kind"], i["id"]) for i in page.value("menu.items", {"menu": menu})],
            [("check", "mute"), ("separator", ""), ("item", "hello")])
    t.equal("menu.get finds an item by id", page.value("menu.get", {"menu": menu, "id": "hello"}), item)
    t.equal("menu.is_checked", page.value("menu.is_checked", {"item": check}), True)
    page.value("menu.remove_at", {"menu": menu, "position": 1})
    t.equal("menu.remove_at", len(page.value("menu.items", {"menu": menu})), 2)
    t.equal("menu.set_as_help_menu is a no-op here", page.call("menu.set_as_help_menu", {"menu": menu}).get("ok"), True)
    return menu, check


def check_tray(t, page, watcher, menu, check):
    tray = page.value("tray.new", {"id": "second", "menu": menu, "tooltip": "Second icon", "title": "Two"})
    t.equal("tray.get_by_id", page.value("tray.get_by_id", {"id": "second"}), tray)
    item = xwin.wait_for(lambda: next((i for i in watcher.items() if "page_tray" in i[1]), None), 10)
    if not t.check("the page's tray icon registers as a further StatusNotifierItem", item is not None,
                   watcher.items()):
        return
    service, path = item
    props = sni.item_properties(service, path)
    t.equal("its title", str(props.get("Title")), "Two")
    layout = sni.menu_layout(service, str(props["Menu"]))
    labels = [entry["props"].get("label") for entry in layout]
    t.equal("its menu is the page's menu", labels, ["Mute", "Hello"])
    # A click on the check item in the tray toggles it for the page too.
    sni.click(service, str(props["Menu"]), layout[0]["id"])
    t.check("a click in the tray menu unchecks the check item",
            xwin.wait_for(lambda: page.value("menu.is_checked", {"item": check}) is False, 5), "still checked")
    t.equal("tray.remove_by_id", page.value("tray.remove_by_id", {"id": "second"}), True)

    def gone():
        try:
            sni.item_properties(service, path)
            return False
        except Exception:  # noqa: BLE001 - the object no longer answers
            return True
    t.check("the removed icon leaves the tray", xwin.wait_for(gone, 5))
    t.equal("the removed icon's handle is gone", page.call("tray.set_visible", {"tray": tray, "visible": False})
            .get("ok"), False)


def visible_program_windows(pid):
    return {w for w in xwin.search("--onlyvisible", "--pid", str(pid))}


def check_shown_menus(t, page, pid, menu):
    """A pop-up over the bubble and a menu bar in a window, drawn from the
    page's menu; the page keeps working while its view moves under a bar."""
    before = visible_program_windows(pid)
    page.value("menu.popup", {"menu": menu, "label": "bubble", "x": 10, "y": 10})
    popped = xwin.wait_for(lambda: visible_program_windows(pid) - before, 5)
    t.check("menu.popup maps a menu window", popped, visible_program_windows(pid))
    xwin.key("Escape")
    t.check("Escape closes it", xwin.wait_for(lambda: not (visible_program_windows(pid) - before), 5))

    hud = xwin.program_windows(pid)["hud"]
    page.value("window.show", {"label": "hud"})
    xwin.wait_viewable(hud, 5)
    height = xwin.geometry(hud).height
    page.value("menu.set_as_window_menu", {"menu": menu, "label": "hud"})
    # The HUD is a fixed-size window: the bar takes the top of its page and
    # the window keeps its size.
    time.sleep(0.5)
    t.check("menu.set_as_window_menu on a fixed-size window keeps its size",
            xwin.geometry(hud).height == height and xwin.is_viewable(hud), (height, xwin.geometry(hud)))
    page.value("menu.set_as_window_menu", {"menu": None, "label": "hud"})
    page.value("window.hide", {"label": "hud"})
    # The panel's own page moves under a bar and back, and still answers.
    page.value("menu.set_as_window_menu", {"menu": menu})
    t.equal("the page answers after its view moved under a menu bar", page.value("app.name"), "Ixel")
    page.value("menu.set_as_window_menu", {"menu": None})

    listener = page.value("app.register_listener", {"event": "theme-changed"})
    t.equal("app.remove_listener", [page.call("app.remove_listener", {"listener": listener}).get("ok"),
                                    page.call("app.remove_listener", {"listener": listener}).get("ok")], [True, False])

    page.value("webview.open_devtools", {"label": "hud"})
    inspector = xwin.wait_for(lambda: visible_program_windows(pid) - before, 15)
    t.check("webview.open_devtools shows the inspector", inspector, visible_program_windows(pid))
    page.value("webview.close_devtools", {"label": "hud"})
    t.check("webview.close_devtools closes it", xwin.wait_for(lambda: not (visible_program_windows(pid) - before), 10),
            visible_program_windows(pid))


def check_window_actions(t, page, pid):
    bubble = xwin.program_windows(pid)["bubble"]
    page.value("window.hide", {"label": "bubble"})
    t.check("window.hide unmaps the bubble", xwin.wait_for(lambda: not xwin.is_viewable(bubble), 5))
    t.equal("window.is_visible follows", page.value("window.is_visible", {"label": "bubble"}), False)
    page.value("window.show", {"label": "bubble"})
    t.check("window.show maps it again", xwin.wait_viewable(bubble, 5))

    page.value("window.set_position", {"label": "bubble", "x": 300, "y": 200})
    t.check("window.set_position moves it on the X server",
            xwin.wait_for(lambda: (xwin.geometry(bubble).x, xwin.geometry(bubble).y) == (300, 200), 5),
            xwin.geometry(bubble))
    t.equal("window.outer_position reads it back", page.value("window.outer_position", {"label": "bubble"}),
            {"x": 300, "y": 200})
    page.value("window.set_size", {"label": "bubble", "width": 120, "height": 90})
    t.check("window.set_size resizes it on the X server",
            xwin.wait_for(lambda: (xwin.geometry(bubble).width, xwin.geometry(bubble).height) == (120, 90), 5),
            xwin.geometry(bubble))

    # Bad input: a clear error, and the window stays where it is.
    bad = [
        ("window.set_position", {"label": "bubble", "x": "left", "y": 10}, "invalid argument 'x'"),
        ("window.set_position", {"label": "bubble", "x": 10.5, "y": 10}, "invalid argument 'x'"),
        ("window.set_position", {"label": "bubble", "x": 2 ** 40, "y": 10}, "invalid argument 'x'"),
        ("window.set_position", {"label": "bubble", "y": 10}, "invalid argument 'x'"),
        ("window.set_size", {"label": "bubble", "width": -5, "height": 10}, "invalid argument 'width'"),
        ("window.set_size", {"label": "bubble", "width": 10, "height": 10 ** 9}, "invalid argument 'height'"),
        ("window.hide", {"label": "nowhere"}, "window not found: nowhere"),
        ("window.hide", {"label": 7}, "invalid argument 'label'"),
        ("window.monitor_from_point", {"x": None, "y": 1}, "invalid argument 'x'"),
    ]
    for operation, args, error in bad:
        result = page.call(operation, args)
        t.check(f"{operation} {args} is refused", not result.get("ok") and error in (result.get("error") or ""),
                result)
    g = xwin.geometry(bubble)
    t.equal("after the refused calls the bubble is unchanged", (g.x, g.y, g.width, g.height, g.map_state),
            (300, 200, 120, 90, "IsViewable"))
    page.value("window.set_size", {"label": "bubble", "width": 72, "height": 72})
    page.value("window.set_position", {"label": "bubble", "x": 1180, "y": 620})


def check_bad_input(t, page):
    nul = "a\u0000b"
    image = page.value("image.new_rgba", {"width": 1, "height": 1, "rgba": [1, 2, 3, 4]})
    bad = [
        ("image.new_rgba", {"width": 2, "height": 2, "rgba": [0] * 15}, "invalid argument 'rgba'"),
        ("image.new_rgba", {"width": 0, "height": 2, "rgba": []}, "invalid argument 'width'"),
        ("image.new_rgba", {"width": 100000, "height": 100000, "rgba": []}, "invalid argument 'width'"),
        ("image.new_rgba", {"width": 1, "height": 1, "rgba": "not base64!"}, "invalid argument 'rgba'"),
        ("image.from_bytes", {"bytes": base64.b64encode(b"not an image").decode()}, "not an image"),
        ("image.from_path", {"path": "/dev/zero"}, "cannot load an image from that path"),
        ("image.from_path", {"path": "/no/such/file.png"}, "cannot load an image from that path"),
        ("image.from_path", {"path": "relative.png"}, "absolute path"),
        ("image.from_path", {"path": "/tmp/" + nul}, "NUL"),
        ("image.size", {"image": 999999}, "unknown handle 999999"),
        ("image.size", {"image": -1}, "invalid argument 'image'"),
        ("menu.append", {"menu": image, "items": []}, "is not a menu"),
        ("path.join", {"paths": ["a", nul]}, "NUL byte"),
        ("path.normalize", {"path": nul}, "NUL byte"),
        ("path.resolve_directory", {"directory": "config", "path": "../../etc"}, "leaves the directory"),
        ("path.resolve_directory", {"directory": "secrets"}, "unknown directory"),
        ("resources.close", {"handle": 0}, "invalid argument 'handle'"),
        ("shortcut.register", {"shortcut": "K"}, "needs Control, Alt or Super"),
        ("shortcut.register", {"shortcut": "Ctrl+Nope"}, "invalid argument 'shortcut'"),
        ("shortcut.unregister", {"shortcut": "Control+Shift+J"}, "not registered by this page"),
        ("app.register_listener", {"event": "everything"}, "invalid argument 'event'"),
        ("app.remove_listener", {"listener": 424242}, "unknown listener"),
    ]
    for operation, args, error in bad:
        result = page.call(operation, args)
        t.check(f"{operation} refuses {str(args)[:60]}", not result.get("ok") and error in (result.get("error") or ""),
                result)
    # A submenu cannot go inside itself.
    sub = page.value("menu.new", {"kind": "submenu", "text": "More"})
    inner = page.value("menu.new", {"kind": "submenu", "text": "Inner"})
    page.value("menu.append", {"menu": sub, "items": inner})
    looped = page.call("menu.append", {"menu": inner, "items": sub})
    t.check("a menu cycle is refused", not looped.get("ok") and "contains the menu" in looped.get("error", ""), looped)
    t.equal("released handles are gone", [page.call("resources.close", {"handle": image}).get("ok"),
                                          page.call("resources.close", {"handle": image}).get("ok")], [True, False])


def check_shortcuts(t, page):
    t.equal("the program's own shortcut is registered",
            page.value("shortcut.is_registered", {"shortcut": "Ctrl+Shift+J"}), True)
    taken = page.call("shortcut.register", {"shortcut": "Control+Shift+J"})
    t.check("a page cannot take the program's shortcut", not taken.get("ok"), taken)
    t.equal("shortcut.register", page.value("shortcut.register", {"shortcuts": ["Ctrl+Alt+K"]}), ["Control+Alt+K"])
    t.equal("shortcut.is_registered", page.value("shortcut.is_registered", {"shortcut": "control+alt+k"}), True)
    page.value("shortcut.unregister", {"shortcut": "Ctrl+Alt+K"})
    t.equal("shortcut.unregister", page.value("shortcut.is_registered", {"shortcut": "Ctrl+Alt+K"}), False)


def check_refused(t, page):
    for operation in ("window.minimize", "window.set_title", "window.set_always_on_top", "app.hide",
                      "webview.create", "shortcut.unregister_all", "window.destroy", "no.such_operation"):
        result = page.call(operation, {"label": "panel"})
        t.check(f"{operation} is not allowed", not result.get("ok") and "not allowed" in (result.get("error") or ""),
                result)


def check_isolation(t, dash, page, pid):
    image = page.value("image.new_rgba", {"width": 1, "height": 1, "rgba": [9, 9, 9, 9]})
    menu = page.value("menu.new", {})
    page.value("shortcut.register", {"shortcut": "Ctrl+Alt+L"})
    # The panel navigates: a new page in the same web view.
    since = dash.mark()
    dash.act("navigate", url="/dashboard?client=second&autoplay=0&listen=none")
    second = Page(dash, "second")
    if not t.check("the second page loads", dash.wait_report("loaded", client="second", since=since, timeout=30)):
        return
    for handle in (image, menu):
        result = second.call("image.size" if handle == image else "menu.items",
                             {"image": handle} if handle == image else {"menu": handle})
        t.check(f"handle {handle} of the first page is unknown to the second",
                not result.get("ok") and "unknown handle" in result.get("error", ""), result)
    t.equal("the first page's shortcut went with it",
            second.value("shortcut.is_registered", {"shortcut": "Ctrl+Alt+L"}), False)
    fresh = second.value("image.new_rgba", {"width": 1, "height": 1, "rgba": [1, 1, 1, 1]})
    t.check("handles are never reused", fresh not in (image, menu), fresh)
    return second


def check_leaks(t, page, pid):
    loop = """
    (async () => {
      const px = btoa(String.fromCharCode(...new Array(16 * 16 * 4).fill(7)));
      for (let i = 0; i < %d; i++) {
        const image = await ixel.call("image.new_rgba", { width: 16, height: 16, rgba: px });
        const menu = await ixel.call("menu.new", { kind: "menu" });
        const item = await ixel.call("menu.new", { kind: "item", text: "entry " + i, icon: image });
        await ixel.call("menu.append", { menu, items: [item] });
        await ixel.call("resources.close", { handle: item });
        await ixel.call("resources.close", { handle: menu });
        await ixel.call("resources.close", { handle: image });
      }
      return true;
    })()"""
    warm = page.dash.eval(loop % 1000, client=page.client, timeout=300)
    if not t.check("1,000 warm-up rounds", warm.get("ok"), warm):
        return
    before = rss_kib(pid)
    started = time.monotonic()
    done = page.dash.eval(loop % 10000, client=page.client, timeout=900)
    after = rss_kib(pid)
    t.check("10,000 images and menus created and released", done.get("ok"), done)
    print(f"RSS {before} KiB -> {after} KiB in {time.monotonic() - started:.1f} s")
    t.check("the program's memory stays flat (< 4 MiB growth)", after - before < 4 * MIB, f"{before} -> {after} KiB")


def test(t):
    harness.require_test_dashboard()
    watcher = sni.start_watcher(os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "sni-builtins.txt"))
    dash = Dashboard()
    since = dash.mark()
    prog = Program().start()
    loaded = dash.wait_report("loaded", since=since, timeout=40)
    if not t.check("the dashboard page loads in the panel", loaded is not None and loaded.get("bridge"), loaded):
        return
    page = Page(dash)
    env = os.environ
    try:
        menu, check = check_replies(t, page, env)
        check_tray(t, page, watcher, menu, check)
        check_shown_menus(t, page, prog.pid, menu)
        check_window_actions(t, page, prog.pid)
        check_bad_input(t, page)
        check_shortcuts(t, page)
        check_refused(t, page)
        second = check_isolation(t, dash, page, prog.pid)
        if second:
            check_leaks(t, second, prog.pid)
        t.check("the program is still running", prog.alive(), f"exit status {prog.proc.returncode}")
    finally:
        watcher.stop()


if __name__ == "__main__":
    harness.run(test)
