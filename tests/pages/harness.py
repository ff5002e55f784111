"""A WebKitGTK 4.1 web view in a GTK 3 window that loads one page at a time
with the recording bridge stand-in, evaluates script in it, sends real GDK
pointer events and takes pictures of the window."""

import json
import os
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk, WebKit2  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


class PageError(Exception):
    """A script evaluated in the page threw, or the page did not load."""


class Harness:
    def __init__(self, background=(0.23, 0.43, 0.65)):
        with open(os.path.join(HERE, "stand_in.js"), encoding="utf-8") as f:
            self._stand_in = f.read()
        self.background = background
        self.window = Gtk.Window(type=Gtk.WindowType.TOPLEVEL)
        self.window.set_decorated(False)
        self.ucm = WebKit2.UserContentManager()
        self.view = WebKit2.WebView.new_with_user_content_manager(self.ucm)
        # The pages paint nothing but their shapes: a coloured view background
        # shows through wherever they are transparent.
        r, g, b = background
        self.view.set_background_color(Gdk.RGBA(r, g, b, 1.0))
        self.context_menus = 0
        self.view.connect("context-menu", self._on_context_menu)
        self._load_state = None
        self.view.connect("load-changed", self._on_load_changed)
        self.view.connect("load-failed", self._on_load_failed)
        self.window.add(self.view)
        self.window.show_all()

    # ---- main loop ---------------------------------------------------------

    def pump(self, until=None, timeout=5.0):
        ctx = GLib.MainContext.default()
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if until is not None and until():
                return True
            ctx.iteration(False) or time.sleep(0.002)
        return until() if until is not None else True

    def wait(self, ms):
        self.pump(None, ms / 1000.0)

    # ---- loading -----------------------------------------------------------

    def _on_context_menu(self, *_args):
        self.context_menus += 1
        return True  # never actually pop a menu up during tests

    def _on_load_changed(self, _view, event):
        if event == WebKit2.LoadEvent.FINISHED and self._load_state is None:
            self._load_state = "finished"

    def _on_load_failed(self, _view, _event, uri, error):
        self._load_state = "failed: %s %s" % (uri, error.message)
        return False

    def resize(self, width, height):
        self.window.resize(width, height)
        self.pump(lambda: self.view.get_allocated_width() == width
                  and self.view.get_allocated_height() == height, 3.0)

    def load(self, path, width, height, bridge="ok", hooks=True, replies=None):
        """Loads the page file with the stand-in bridge in the given mode;
        `replies` maps operation names to what their calls resolve to."""
        self.resize(width, height)
        config = json.dumps({"bridge": bridge, "hooks": hooks, "replies": replies or {}})
        source = "window.__standInConfig = %s;\n%s" % (config, self._stand_in)
        self.ucm.remove_all_scripts()
        self.ucm.add_script(WebKit2.UserScript.new(
            source, WebKit2.UserContentInjectedFrames.TOP_FRAME,
            WebKit2.UserScriptInjectionTime.START, None, None))
        self.context_menus = 0
        self._load_state = None
        self.view.load_uri(GLib.filename_to_uri(os.path.abspath(path), None))
        self.pump(lambda: self._load_state is not None, 15.0)
        if self._load_state != "finished":
            raise PageError("page did not load: %s" % (self._load_state or "timeout"))
        # Let the first frame lay out and the page's start-up promises settle.
        self.wait(60)

    def load_html(self, html, width, height):
        self.resize(width, height)
        self.ucm.remove_all_scripts()
        self.context_menus = 0
        self._load_state = None
        self.view.load_html(html, "file:///")
        self.pump(lambda: self._load_state is not None, 15.0)
        self.wait(60)

    # ---- script ------------------------------------------------------------

    def js(self, expression):
        """Evaluates a script expression in the page and returns its value
        passed through JSON."""
        return self._evaluate("JSON.stringify((function () { return (%s); })()) ?? 'null'" % expression)

    def run(self, statements):
        """Runs statements in the page; `return` gives the value back."""
        return self._evaluate("JSON.stringify((function () { %s\n})()) ?? 'null'" % statements)

    def _evaluate(self, code):
        result = {}

        def done(view, res):
            try:
                result["value"] = view.evaluate_javascript_finish(res).to_string()
            except GLib.Error as e:
                result["error"] = e.message

        self.view.evaluate_javascript(code, -1, None, None, None, done)
        if not self.pump(lambda: result, 10.0):
            raise PageError("script did not finish: " + code[:200])
        if "error" in result:
            raise PageError("%s\n  in: %s" % (result["error"], code[:300]))
        return json.loads(result["value"])

    def frames(self, count=2):
        """Waits until the page has rendered `count` more frames."""
        result = {}

        def done(view, res):
            try:
                view.call_async_javascript_function_finish(res)
                result["ok"] = True
            except GLib.Error as e:
                result["error"] = e.message

        body = ("for (let i = 0; i < %d; i++) await new Promise(r => requestAnimationFrame(r));" % count)
        self.view.call_async_javascript_function(body, -1, None, None, None, None, done)
        if not self.pump(lambda: result, 10.0) or "error" in result:
            raise PageError("no frame rendered: %s" % result.get("error", "timeout"))

    # ---- real pointer events -------------------------------------------------

    def _send(self, kind, x, y, button=0):
        gdk_window = self.view.get_window()
        device = Gdk.Display.get_default().get_default_seat().get_pointer()
        event = Gdk.Event.new(kind)
        event.window = gdk_window
        event.send_event = 1
        event.time = Gtk.get_current_event_time()
        event.x, event.y = float(x), float(y)
        _, ox, oy = gdk_window.get_origin()
        event.x_root, event.y_root = float(ox + x), float(oy + y)
        if kind in (Gdk.EventType.BUTTON_PRESS, Gdk.EventType.BUTTON_RELEASE):
            event.button = button
        event.set_device(device)
        event.set_source_device(device)
        Gtk.main_do_event(event)

    def real_move(self, x, y):
        self._send(Gdk.EventType.MOTION_NOTIFY, x, y)
        self.wait(80)

    def real_click(self, x, y, button):
        self._send(Gdk.EventType.BUTTON_PRESS, x, y, button)
        self.wait(30)
        self._send(Gdk.EventType.BUTTON_RELEASE, x, y, button)
        self.wait(120)

    # ---- pictures ----------------------------------------------------------

    def snapshot(self, path=None):
        """Takes the window's current picture; returns a Picture and writes a
        PNG when a path is given."""
        self.view.queue_draw()
        self.frames(3)
        self.wait(100)
        width = self.view.get_allocated_width()
        height = self.view.get_allocated_height()
        pixbuf = Gdk.pixbuf_get_from_window(self.window.get_window(), 0, 0, width, height)
        if pixbuf is None:
            raise PageError("could not read the window's picture")
        if path:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            pixbuf.savev(path, "png", [], [])
        return Picture(pixbuf)


class Picture:
    def __init__(self, pixbuf):
        self.pixbuf = pixbuf
        self.width = pixbuf.get_width()
        self.height = pixbuf.get_height()
        self._data = pixbuf.get_pixels()
        self._stride = pixbuf.get_rowstride()
        self._channels = pixbuf.get_n_channels()

    def pixel(self, x, y):
        i = int(y) * self._stride + int(x) * self._channels
        return tuple(self._data[i:i + 3])

    def enlarged(self, factor):
        return self.pixbuf.scale_simple(self.width * factor, self.height * factor,
                                        GdkPixbuf.InterpType.NEAREST)


def contact_sheet(pictures, factor, path, gap=8, background=(40, 40, 48)):
    """Writes the pictures side by side, each enlarged by factor."""
    width = sum(p.width * factor for p in pictures) + gap * (len(pictures) + 1)
    height = max(p.height * factor for p in pictures) + 2 * gap
    sheet = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, width, height)
    r, g, b = background
    sheet.fill((r << 24) | (g << 16) | (b << 8) | 0xFF)
    x = gap
    for p in pictures:
        big = p.enlarged(factor)
        big.copy_area(0, 0, big.get_width(), big.get_height(), sheet, x, gap)
        x += big.get_width() + gap
    os.makedirs(os.path.dirname(path), exist_ok=True)
    sheet.savev(path, "png", [], [])
