#!/usr/bin/python3
"""Start at log-in: the first start writes the per-user autostart entry
(named after the product, starting the program's own file with no
arguments); an entry switched off outside the program is switched on again
at the next start; an autostart folder that cannot be written does not stop
start-up. A program path with blanks is quoted so that a launcher reading
the entry starts that very file."""

import configparser
import os
import shutil
import subprocess
import time

import harness
import sni
import xwin
from harness import Program

ENTRY_NAME = "Ixel.desktop"


def autostart_dir():
    config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
    return os.path.join(config, "autostart")


def entry_path():
    return os.path.join(autostart_dir(), ENTRY_NAME)


def unescape(value):
    """A key file's string value: \\s, \\n, \\t, \\r and \\\\ escapes undone."""
    out, i = [], 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            out.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(value[i + 1], value[i + 1]))
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def read_entry():
    parser = configparser.RawConfigParser(strict=False)
    parser.optionxform = str  # keys are case-sensitive
    if not parser.read(entry_path()) or not parser.has_section("Desktop Entry"):
        return None
    return {key: unescape(value) for key, value in parser.items("Desktop Entry")}


def exec_quoted(path):
    """The Exec form of one argument (the desktop-entry quoting rules)."""
    reserved = set(" \t\n\"'\\><~|&;$*?#()`")
    body = path.replace("%", "%%")
    if not any(c in reserved for c in path):
        return body
    for c in "\\\"`$":
        body = body.replace(c, "\\" + c)
    return f'"{body}"'


def run_until_setup(watcher, program=None, name="program"):
    """Starts the program and waits for its tray item, which the setup step
    creates after start at log-in; returns the running program or None."""
    before = len(watcher.items())
    prog = Program(name=name)
    if program:
        prog.path = program
    prog.start()
    ok = xwin.wait_for(lambda: len(watcher.items()) > before or not prog.alive(), timeout=40)
    return prog if ok and prog.alive() else None


def test(t):
    watcher = sni.start_watcher(os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "sni-items.txt"))
    program = os.path.realpath(os.environ["IXEL_PROGRAM"])
    try:
        t.check("no entry before the first start", not os.path.exists(entry_path()))
        prog = run_until_setup(watcher)
        if not t.check("the program starts", prog is not None):
            return
        entry = read_entry()
        if t.check("the first start writes the autostart entry", entry is not None, entry_path()):
            t.equal("Type", entry.get("Type"), "Application")
            t.equal("Name", entry.get("Name"), "Ixel")
            t.equal("Exec: the program's own file, no arguments", entry.get("Exec"), exec_quoted(program))
            t.equal("switched on", entry.get("X-GNOME-Autostart-enabled"), "true")
            t.check("not hidden", "Hidden" not in entry, entry)
        prog.stop()

        for switch_off in ("X-GNOME-Autostart-enabled=false", "Hidden=true"):
            with open(entry_path(), "a") as f:
                f.write(switch_off + "\n")
            prog = run_until_setup(watcher)
            t.check(f"starts with the entry switched off ({switch_off})", prog is not None)
            entry = read_entry() or {}
            t.check(f"the next start switches it on again ({switch_off})",
                    entry.get("X-GNOME-Autostart-enabled") == "true" and "Hidden" not in entry, entry)
            if prog:
                prog.stop()

        # Root ignores permission bits, so the folder is blocked by a file in
        # its place, and then the entry by a folder in its place.
        shutil.rmtree(autostart_dir())
        with open(autostart_dir(), "w") as f:
            f.write("not a folder\n")
        prog = run_until_setup(watcher, name="blocked-folder")
        t.check("an autostart folder that cannot be made does not stop start-up", prog is not None)
        if prog:
            time.sleep(1)
            t.check("the program keeps running", prog.alive())
            prog.stop()
        os.remove(autostart_dir())
        os.makedirs(entry_path())
        prog = run_until_setup(watcher, name="blocked-entry")
        t.check("an entry that cannot be written does not stop start-up", prog is not None)
        if prog:
            prog.stop()
        shutil.rmtree(autostart_dir())

        # A copy of the program in a folder with blanks and a '$': the entry
        # must still start that file when a launcher reads it.
        odd_dir = os.path.join(os.environ.get("IXEL_E2E_DIR", "/tmp"), "My Apps $HOME")
        os.makedirs(odd_dir, exist_ok=True)
        odd_program = os.path.join(odd_dir, "ixel-desktop")
        shutil.copy2(program, odd_program)
        prog = run_until_setup(watcher, program=odd_program, name="odd-path")
        if not t.check("the copy in an odd folder starts", prog is not None):
            return
        entry = read_entry() or {}
        t.equal("Exec quotes the odd path", entry.get("Exec"), exec_quoted(odd_program))
        prog.stop()
        # The launched program inherits the launcher's streams: keep them off pipes.
        launched = subprocess.run(["gio", "launch", entry_path()], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        t.equal("a launcher accepts the entry", launched.returncode, 0)
        pid = xwin.wait_for(lambda: next((p for p in _pids_of(odd_program)), None), timeout=20)
        t.check("the launcher started the very file the entry names", pid is not None)
        if pid:
            os.kill(pid, 15)
            xwin.wait_for(lambda: not list(_pids_of(odd_program)), timeout=10)
    finally:
        watcher.stop()


def _pids_of(path):
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == path:
                    yield int(entry)
            except OSError:
                pass


if __name__ == "__main__":
    harness.run(test)
