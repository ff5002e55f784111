#!/usr/bin/python3
"""Persistent browsing profile: a cookie and local storage that the dashboard
sets are still there when the program is started again with the same home
folders."""

import os
import time

import harness
from harness import Dashboard, Program


def loaded_state(t, dash, since, run):
    loaded = dash.wait_report("loaded", since=since, timeout=30)
    t.check(f"run {run}: the dashboard loaded", loaded is not None)
    return loaded or {}


def test(t):
    harness.require_test_dashboard()
    dash = Dashboard()
    token = os.urandom(6).hex()

    since = dash.mark()
    first = Program(name="program-run1").start()
    state = loaded_state(t, dash, since, 1)
    t.equal("run 1: no cookie yet (fresh profile)", state.get("cookie"), "")
    stored = dash.eval(f"""
        document.cookie = "ixel_e2e={token}; max-age=31536000; path=/; SameSite=Lax";
        localStorage.setItem("ixel-e2e", "{token}");
        document.cookie""")
    t.check("run 1: the page set its cookie", stored.get("ok") and f"ixel_e2e={token}" in stored.get("value", ""),
            stored)
    time.sleep(1.5)  # the engine writes storage shortly after a change
    first.stop()

    since = dash.mark()
    second = Program(name="program-run2").start()
    state = loaded_state(t, dash, since, 2)
    t.check("run 2: the cookie is still there", f"ixel_e2e={token}" in (state.get("cookie") or ""),
            f"cookie {state.get('cookie')!r}")
    t.equal("run 2: local storage is still there", state.get("storage"), token)
    second.stop()


if __name__ == "__main__":
    harness.run(test)
