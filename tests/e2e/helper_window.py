#!/usr/bin/python3
"""Plain GTK windows that tests put on the desktop.

  helper_window.py focus NAME              an ordinary window that takes focus
  helper_window.py backdrop NAME #rrggbb   a full-screen desktop-type window of
                                           one colour, kept below all others
                                           (a root background that the
                                           compositor really paints)
  helper_window.py web NAME URL            a plain web view (no host bridge)
                                           showing URL
  helper_window.py fullscreen NAME         an ordinary window that asks the
                                           window manager for full screen
"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def focus_window(name):
    win = Gtk.Window(title=name)
    win.set_wmclass("ixel-e2e-helper", "Ixel-e2e-helper")
    win.set_default_size(240, 120)
    win.move(100, 100)
    entry = Gtk.Entry()
    win.add(entry)
    return win


def backdrop_window(name, colour):
    win = Gtk.Window(title=name)
    win.set_wmclass("ixel-e2e-helper", "Ixel-e2e-helper")
    win.set_type_hint(Gdk.WindowTypeHint.DESKTOP)
    win.set_decorated(False)
    win.set_accept_focus(False)
    screen = win.get_screen()
    win.move(0, 0)
    win.set_default_size(screen.get_width(), screen.get_height())
    rgba = Gdk.RGBA()
    if not rgba.parse(colour):
        raise SystemExit(f"bad colour {colour}")
    css = Gtk.CssProvider()
    css.load_from_data(f"window {{ background: none; background-color: {rgba.to_string()}; }}".encode())
    win.get_style_context().add_provider(css, Gtk.STYLE_PROVIDER_PRIORITY_USER)
    return win


def fullscreen_window(name):
    win = focus_window(name)
    win.fullscreen()
    return win


def web_window(name, url):
    gi.require_version("WebKit2", "4.1")
    from gi.repository import WebKit2

    win = Gtk.Window(title=name)
    win.set_wmclass("ixel-e2e-helper", "Ixel-e2e-helper")
    win.set_default_size(480, 360)
    view = WebKit2.WebView()
    view.load_uri(url)
    win.add(view)
    return win


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    kind, name = sys.argv[1], sys.argv[2]
    if kind == "focus":
        win = focus_window(name)
    elif kind == "backdrop" and len(sys.argv) == 4:
        win = backdrop_window(name, sys.argv[3])
    elif kind == "fullscreen":
        win = fullscreen_window(name)
    elif kind == "web" and len(sys.argv) == 4:
        win = web_window(name, sys.argv[3])
    else:
        raise SystemExit(__doc__)
    win.connect("destroy", Gtk.main_quit)
    win.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
