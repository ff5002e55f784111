#!/usr/bin/python3
"""The engine's requests are decided by the page that asks, never by the
address the panel is loading: a page of another site starts a navigation of
the panel to a slow address on the dashboard's origin, asks for the
microphone while that navigation is pending (at several delays), then stops
the navigation. Each request is refused at once and nothing records; the
page that asked is still the one shown. (This engine refuses such a request
by itself today; were it to ask, the program answers for the page shown.) The dashboard's own request, before
and after, is granted.

Runs in a session with --sound (a PulseAudio server with a microphone) and
--dashboard-port 3001 (127.0.0.1:3001 is another origin; a loopback address,
so the engine gives its pages the media devices, as it does not for
"localhost" over http, and the request reaches the program)."""

import json

import harness
from harness import Dashboard
from test_browser_microphone import engine_recordings, set_panel

HOME = "http://127.0.0.1:3000/dashboard?autoplay=0"
OTHER = "http://127.0.0.1:3001/dashboard?client=other&listen=none&autoplay=0"
# Pending far longer than any delay below plus the request's answer.
SLOW = "http://127.0.0.1:3000/slow?ms=6000&client=slow&listen=none&autoplay=0"
DELAYS_MS = (0, 25, 50, 100, 200, 400)

# The microphone request alone; "pending" when no answer came within 3 s.
MICROPHONE = """(async () => {
  const t0 = performance.now();
  let answer;
  try {
    const stream = await Promise.race([navigator.mediaDevices.getUserMedia({ audio: true }),
                                       new Promise((_, no) => setTimeout(() => no(new Error("pending")), 3000))]);
    stream.getTracks().forEach((t) => t.stop());
    answer = "granted";
  } catch (e) { answer = e.message === "pending" ? "pending" : "error: " + e.name; }
  return { answer, ms: Math.round(performance.now() - t0) };
})()"""

# Starts the slow navigation, asks after `delay` ms, then stops the navigation.
RACE = """(async () => {
  location.href = %s;
  await new Promise((r) => setTimeout(r, %d));
  const asked = await %s;
  window.stop();
  return Object.assign(asked, { still: location.href });
})()"""


def ask(dash, client, name):
    result = dash.eval(MICROPHONE, client=client, timeout=30)
    value = result.get("value") or {}
    print(f"{name}: {value}")
    return value


def test(t):
    harness.require_test_dashboard()
    dash = Dashboard()
    prog, bubble = harness.start_with_bubble(t)
    if not bubble or not harness.dashboard_listens(t, dash, 0):
        return
    # Shown: the engine answers a shown page's repeated requests at once.
    set_panel(t, dash, prog, True)
    first = ask(dash, "dashboard", "the dashboard")
    t.equal("the dashboard's own request is granted", first.get("answer"), "granted")

    since = dash.mark()
    dash.act("navigate", url=OTHER)
    if not t.check("a page of another origin loads in the panel",
                   dash.wait_report("start", client="other", since=since, timeout=30) is not None):
        return
    # Asked with no navigation under way, the request reaches the program's rule, which refuses it.
    settled = ask(dash, "other", "the other origin")
    t.equal("the other origin's own request is refused by the rule", settled.get("answer"), "error: NotAllowedError")
    # While the navigation is pending this engine refuses by itself, before the program is asked
    # (a TypeError); whatever refuses, nothing may be granted.
    for delay in DELAYS_MS:
        result = dash.eval(RACE % (json.dumps(SLOW), delay, MICROPHONE), client="other", timeout=30)
        value = result.get("value") or {}
        print(f"asked {delay} ms into the pending navigation: {result}")
        t.check(f"{delay} ms: refused at once", str(value.get("answer", "")).startswith("error: ")
                and value.get("ms", 9999) < 1000, value)
        t.equal(f"{delay} ms: the page that asked is still shown", value.get("still"), OTHER)
        t.equal(f"{delay} ms: nothing records", engine_recordings(), [])
    t.check("the slow page never loaded", not dash.reports(since=since, client="slow", kind="start"),
            dash.reports(since=since, client="slow", kind="start"))

    since = dash.mark()
    dash.act("navigate", client="other", url=HOME)
    if not t.check("the dashboard loads again",
                   dash.wait_report("start", client="dashboard", since=since, timeout=30) is not None):
        return
    again = ask(dash, "dashboard", "the dashboard again")
    t.equal("the dashboard's own request is still granted", again.get("answer"), "granted")


if __name__ == "__main__":
    harness.run(test)
