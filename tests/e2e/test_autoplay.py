#!/usr/bin/python3
"""Media without a user gesture: even with the engine variable set to another
value in the launching environment, every engine child process gets the
program's own value, and the dashboard's audio starts while the page loads,
with no click anywhere."""

import harness
from harness import Dashboard, Program

VARIABLE = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"
VALUE = "--autoplay-policy=no-user-gesture-required"


def test(t):
    harness.require_test_dashboard()
    dash = Dashboard()
    since = dash.mark()
    prog = Program(env={VARIABLE: "other"}).start()

    result = dash.wait_report("autoplay", since=since, timeout=30)
    if t.check("the dashboard tried to play audio while loading", result is not None):
        t.check("play() without a gesture succeeded", result.get("ok"), result.get("error"))
    playing = dash.wait_report("audio-playing", since=since, timeout=10)
    t.check("the audio is playing", playing is not None)

    # The engine's helper processes exist once the pages load.
    children = [p for p in prog.tree() if p != prog.pid]
    names = {p: harness.command_name(p) for p in children}
    web = [p for p, n in names.items() if n and n.startswith("WebKitWebProces")]
    t.check("engine web processes run as children of the program", web, names)
    for p in children:
        env = harness.environ(p)
        if env is None:
            continue  # ended meanwhile
        t.equal(f"{names[p]} ({p}) sees the program's engine switches", env.get(VARIABLE), VALUE)

    t.check("the program is still running", prog.alive())


if __name__ == "__main__":
    harness.run(test)
