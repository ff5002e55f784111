#!/usr/bin/python3
"""Hostile input from the dashboard through every way it has into the host:
events with payloads of the wrong type, several megabytes or deep nesting,
built-in operations with wrong arguments and unknown identifiers, addresses
for the default browser that are not web addresses, and raw malformed bridge
requests. Each one is refused with a clear message or dropped without
effect; exactly the good web addresses reach the browser, unchanged; and
afterwards the program still answers and the bubble is still shown.

The default browser is a recording script: a desktop entry in the session's
XDG_DATA_HOME that mimeapps.list in XDG_CONFIG_HOME makes the handler of
http and https, appending each address it gets to a file. A StatusNotifier
watcher stands for the desktop's tray host, so the tray library takes its
usual path."""

import json
import os
import re
import time

import harness
import sni
import xwin
from harness import Dashboard, Program

MIB = 1 << 20

# In-page helpers, installed once in the dashboard.
HELPERS = r"""
(() => {
  // A long value is described, not returned, so that reports stay small.
  const brief = (v) => (typeof v === "string" && v.length > 200)
      ? { length: v.length, head: v.slice(0, 16), same: v === "x".repeat(v.length) } : v;
  const deep = (n) => { let v = 0; for (let i = 0; i < n; i++) v = [v]; return v; };
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  // Runs `action`, which must settle within 10 s, and gathers the host events
  // named `event` that arrive meanwhile and for `wait` ms after it.
  async function collect(event, action, wait) {
    const got = [];
    const off = await ixel.listen(event, (e) => got.push(brief(e.payload)));
    let outcome;
    try {
      const settled = await Promise.race([
        action().then((value) => ({ ok: true, value: brief(value) }),
                      (e) => ({ ok: false, error: String(e && e.message) })),
        sleep(10000).then(() => ({ ok: false, hung: true })),
      ]);
      outcome = settled;
    } finally {
      await sleep(wait);
      await off();
    }
    return { outcome, events: got };
  }
  // Every "ixel:reply" that one raw request dispatched as "ixel:request"
  // brings: until 500 ms after the latest (or 30 s without any).
  function raw(detail) {
    return new Promise((resolve) => {
      const got = [];
      let timer;
      const done = () => { removeEventListener("ixel:reply", on); resolve(got); };
      const on = (e) => {
        let v;
        try { v = JSON.parse(e.detail); } catch (_) { v = { unreadable: String(e.detail).slice(0, 200) }; }
        got.push(v);
        clearTimeout(timer);
        timer = setTimeout(done, 500);
      };
      addEventListener("ixel:reply", on);
      timer = setTimeout(done, 30000);
      dispatchEvent(new CustomEvent("ixel:request", { detail }));
    });
  }
  window.hostile = { brief, deep, collect, raw };
  return true;
})()
"""

CLEAR_ERROR = re.compile(r"^(invalid request: |invalid argument '[^']*' for |not allowed: |[a-z_]+\.[a-z_]+: )")


CLIENT = "hostile"


class PageClient:
    """The reloaded dashboard page, named CLIENT."""

    def __init__(self, dash):
        self.dash = dash

    def eval(self, code, timeout=20):
        return self.dash.eval(code, client=CLIENT, timeout=timeout)


def js(value):
    return json.dumps(value)


def emit(dash, event, payload_js, listen="ixel-state", wait=800, timeout=90):
    """Emits from the dashboard; returns {outcome, events} (see HELPERS)."""
    code = (f"hostile.collect({js(listen)}, () => ixel.emit({js(event)}, {payload_js}), {wait})")
    answer = dash.eval(code, timeout=timeout)
    if not answer.get("ok"):
        raise AssertionError(f"the page could not run the emit: {answer.get('error')}")
    return answer["value"]


def settled_clearly(outcome):
    """Resolved, or rejected with a message of one of the documented forms."""
    if outcome.get("hung"):
        return False
    return outcome.get("ok") or bool(CLEAR_ERROR.match(outcome.get("error") or ""))


# --- events ---------------------------------------------------------------------

# (case, event, payload as JavaScript, expectation) for the state and caption
# events. "dropped": the host takes no action; "refused": the request is
# rejected before it reaches any listener.
STATE_CASES = [
    ("number", "1", "dropped"),
    ("null", "null", "dropped"),
    ("boolean", "true", "dropped"),
    ("object", '{ state: "idle" }', "dropped"),
    ("array", '["idle"]', "dropped"),
    ("nested 60 deep", "hostile.deep(60)", "dropped"),
    ("nested 100 deep", "hostile.deep(100)", "refused"),
    ("nested 1000 deep", "hostile.deep(1000)", "refused"),
    ("string of 5 MiB", f'"x".repeat({5 * MIB})', "refused"),
    ("lone surrogate", '"\\ud800"', "refused"),
]

HUD_CASES = [
    ("string \"true\"", '"true"'),
    ("number 1", "1"),
    ("null", "null"),
    ("object", "{ visible: true }"),
    ("array", "[true]"),
    ("string of 3 MiB", f'"x".repeat({3 * MIB})'),
    ("nested 100 deep", "hostile.deep(100)"),
]


def check_events(t, dash, hud):
    for name, payload, expect in STATE_CASES:
        got = emit(dash, "ixel-cmd-set-state", payload)
        outcome = got["outcome"]
        t.check(f"set-state {name}: the emit settles clearly", settled_clearly(outcome), outcome)
        if expect == "refused":
            t.check(f"set-state {name}: refused", outcome.get("ok") is False and
                    (outcome.get("error") or "").startswith("invalid request: "), outcome)
        t.equal(f"set-state {name}: no state change is sent", got["events"], [])

    big = emit(dash, "ixel-cmd-set-state", f'"x".repeat({3 * MIB})', wait=3000)
    t.check("set-state string of 3 MiB: accepted", big["outcome"].get("ok"), big["outcome"])
    t.equal("set-state string of 3 MiB: passed on whole", big["events"],
            [{"length": 3 * MIB, "head": "x" * 16, "same": True}])

    for name, payload in HUD_CASES:
        got = emit(dash, "ixel-cmd-set-hud", payload, listen="ixel-hud-unused", wait=300)
        t.check(f"set-hud {name}: the emit settles clearly", settled_clearly(got["outcome"]), got["outcome"])
    time.sleep(1)
    t.check("set-hud with a wrong payload never shows the caption window", not xwin.is_viewable(hud))

    for event in ("ixel-cmd-open-external", "ixel-cmd-minimize", "ixel-cmd-restore", "ixel-cmd-authed",
                  "ixel-hud", "ixel-cmd-unknown"):
        got = emit(dash, event, f'{{ nested: hostile.deep(50), text: "x".repeat({MIB}) }}', wait=300)
        t.check(f"{event} with a big object payload settles clearly", settled_clearly(got["outcome"]),
                got["outcome"])

    bad_names = [("empty", '""'), ("200 characters", js("e" * 200)), ("white space", '"ixel state"'),
                 ("control character", '"ixel-state\\u0000"'), ("not a string", "42"), ("non-ASCII", '"ixel-\\u00e9"')]
    for name, event_js in bad_names:
        answer = dash.eval(f"hostile.collect('ixel-state', () => ixel.emit({event_js}, 'idle'), 300)")
        outcome = (answer.get("value") or {}).get("outcome") or {}
        t.check(f"event name {name}: refused", outcome.get("ok") is False and
                (outcome.get("error") or "").startswith("invalid request: "), answer)
    answer = dash.eval("hostile.collect('ixel-state', () => ixel.emitTo('nowhere', 'ixel-cmd-set-hud', true), 300)")
    t.check("emit to a window that does not exist settles clearly",
            settled_clearly((answer.get("value") or {}).get("outcome") or {}), answer)
    answer = dash.eval("ixel.invoke('toggle_panel_cmd').then(() => 'ran', (e) => e.message)")
    t.equal("the dashboard may not run host commands", answer.get("value"), "not allowed: toggle_panel_cmd")

    # A good payload still works after all that.
    emit(dash, "ixel-cmd-set-hud", "true", wait=100)
    t.check("set-hud true then shows the caption window", xwin.wait_viewable(hud, timeout=10))
    emit(dash, "ixel-cmd-set-hud", "false", wait=100)
    t.check("set-hud false hides it again", xwin.wait_for(lambda: not xwin.is_viewable(hud), 10))


# --- the default browser -------------------------------------------------------------

GOOD_URLS = [
    "https://example.org/a/b?q=1&r=%20#frag",
    "HTTP://Example.ORG",
    "http://127.0.0.1:9/%E2%9C%93",
    "https://user@example.org:8443/path;p?x=y",
    "https://[::1]:8443/",
    "https://example.org/" + "a" * 2000,
]

BAD_URLS = [
    "javascript:alert(1)",
    "JaVaScRiPt:alert(document.domain)",
    "javascript://example.org/%0aalert(1)",
    "file:///etc/passwd",
    "FILE:///etc/shadow",
    "data:text/html,<script>alert(1)</script>",
    "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==",
    "https://example.org/\x00hidden",
    "https://example.org/\nsecond line",
    "https://example.org/\r\nX: y",
    "https://example.org/\x1b[31m",
    "https://example.org/\x7f",
    "https://exa mple.org/",
    " https://example.org/",
    "https://example.org/\u0085",
    "https://example.org/\u2028",
    "https://ex\u00e4mple.org/",
    "https://example.org\\@evil.test/",
    "http:/example.org",
    "http:example.org",
    "//example.org/",
    "https://",
    "https:///path",
    "https://:443/",
    "https://user@/",
    "ftp://example.org/",
    "mailto:someone@example.org",
    "ixel://localhost/bubble",
    "",
    "-https://example.org/",
    "--help",
]

NON_STRING_PAYLOADS = ['{ url: "https://example.org/object" }', '["https://example.org/array"]', "null", "true",
                       "1", '"https://example.org/in-string".length']


def check_open_external(t, dash, record):
    for url in GOOD_URLS + BAD_URLS:
        got = emit(dash, "ixel-cmd-open-external", js(url), wait=0)
        if not got["outcome"].get("ok"):
            t.check(f"open-external {url[:40]!r}: the emit is accepted", False, got["outcome"])
    for payload in NON_STRING_PAYLOADS:
        got = emit(dash, "ixel-cmd-open-external", payload, wait=0)
        t.check(f"open-external {payload}: the emit is accepted", got["outcome"].get("ok"), got["outcome"])
    xwin.wait_for(lambda: len(harness.recorded(record)) >= len(GOOD_URLS), 20)
    time.sleep(2)  # stragglers: a bad address would have been launched by now too
    arrived = harness.recorded(record)
    t.equal("exactly the good web addresses reach the browser, unchanged", sorted(arrived), sorted(GOOD_URLS))


# --- built-in operations ---------------------------------------------------------------

# (operation, arguments as JavaScript)
BAD_CALLS = [
    ("window.set_size", '{ label: "bubble", width: "72", height: 72 }'),
    ("window.set_size", '{ label: "bubble", width: -5, height: 10 }'),
    ("window.set_size", '{ label: "bubble", width: 0, height: 10 }'),
    ("window.set_size", '{ label: "bubble", width: 1e12, height: 10 }'),
    ("window.set_size", '{ label: "bubble", width: 16385, height: 16385 }'),
    ("window.set_size", '{ label: "bubble", width: NaN, height: 10 }'),
    ("window.set_size", '{ label: "bubble", width: 10 }'),
    ("window.set_position", '{ label: "bubble", x: 2 ** 31, y: 0 }'),
    ("window.set_position", '{ label: "bubble", x: -(2 ** 31) - 1, y: 0 }'),
    ("window.set_position", '{ label: "bubble", x: "0", y: 0 }'),
    ("window.set_position", '{ label: "bubble", x: [0], y: 0 }'),
    ("window.hide", "{ label: 5 }"),
    ("window.hide", '{ label: "nowhere" }'),
    ("window.hide", f'{{ label: "b".repeat({MIB}) }}'),
    ("window.hide", '{ label: "bubble\\u0000" }'),
    ("window.outer_position", '{ label: ["bubble"] }'),
    ("window.monitor_from_point", "{ x: 1e300, y: 0 }"),
    ("image.new_rgba", '{ width: 16385, height: 1, rgba: "" }'),
    ("image.new_rgba", '{ width: -1, height: 1, rgba: "" }'),
    ("image.new_rgba", "{ width: 1, height: 1, rgba: [256, 0, 0, 0] }"),
    ("image.new_rgba", "{ width: 1, height: 1, rgba: [0, 0, 0] }"),
    ("image.new_rgba", f"{{ width: 4096, height: 4096, rgba: {js('A' * 64)} }}"),
    ("image.from_bytes", '{ bytes: "!!! not base64 !!!" }'),
    ("image.from_bytes", f'{{ bytes: "A".repeat({3 * MIB}) }}'),
    ("image.from_path", '{ path: "relative.png" }'),
    ("image.from_path", '{ path: "/etc/shadow" }'),
    ("image.size", "{ image: -1 }"),
    ("image.size", "{ image: 2 ** 60 }"),
    ("image.size", '{ image: "1" }'),
    ("image.size", "{ image: 123456 }"),
    ("resources.close", "{ handle: 0 }"),
    ("menu.new", '{ kind: "nope" }'),
    ("menu.new", f'{{ kind: "item", text: "t".repeat({MIB}) }}'),
    ("menu.insert", "{ menu: 1, items: 2, position: -1 }"),
    ("path.resolve", '{ paths: "not an array" }'),
    ("path.resolve_directory", '{ directory: "../../etc" }'),
    ("path.resolve_directory", '{ directory: "home", path: "../../etc/passwd" }'),
    ("shortcut.register", '{ shortcuts: ["Ctrl+Nope+X"] }'),
    ("shortcut.register", "{ shortcuts: [[[]]] }"),
    ("tray.set_temp_dir_path", '{ tray: 1, path: "/etc" }'),
    ("app.remove_listener", "{ listener: -7 }"),
    ("window.set_size", "[]"),
    ("window.set_size", "null"),
    ("window.set_size", '"width=10"'),
    ("window.set_size", "hostile.deep(100)"),
    # Identifiers that name no granted operation.
    ("no.such.operation", "{}"),
    ("WINDOW.HIDE", "{}"),
    ("window.", "{}"),
    ("window.hide\u0000", "{}"),
    ("window.hide ", "{}"),
    ("", "{}"),
    ("o" * 200, "{}"),
    ("__proto__", "{}"),
    ("constructor.prototype", "{}"),
]


def check_builtins(t, dash, bubble):
    before = xwin.geometry(bubble)
    for operation, args_js in BAD_CALLS:
        code = (f"ixel.call({js(operation)}, {args_js}).then((v) => ({{ ok: true, value: hostile.brief(v) }}), "
                f"(e) => ({{ ok: false, error: String(e.message).slice(0, 300) }}))")
        answer = dash.eval(code, timeout=60)
        value = answer.get("value") or {}
        error = value.get("error") or ""
        shown = f"{operation[:40]!r} {args_js[:60]}"
        t.check(f"call {shown}: refused with a clear message",
                answer.get("ok") and value.get("ok") is False and CLEAR_ERROR.match(error), answer)
    after = xwin.geometry(bubble)
    t.equal("the refused calls left the bubble where and as it was",
            (after.x, after.y, after.width, after.height, after.viewable),
            (before.x, before.y, before.width, before.height, True))


# --- raw bridge requests ---------------------------------------------------------------------

# (case, request detail as JavaScript, the id the reply must carry)
RAW_CASES = [
    ("a number instead of text", "42", None),
    ("an object instead of text", '{ id: 1, kind: "call", operation: "app.name" }', None),
    ("empty text", '""', None),
    ("not JSON", '"not json"', None),
    ("a JSON array", '"[]"', None),
    ("an empty object", '"{}"', None),
    ("a negative id", js('{"id":-1,"kind":"call","operation":"app.name"}'), None),
    ("a fractional id", js('{"id":1.5,"kind":"call","operation":"app.name"}'), None),
    ("an id beyond 2^53", js('{"id":9007199254740993,"kind":"call","operation":"app.name"}'), None),
    ("a text id", js('{"id":"7","kind":"call","operation":"app.name"}'), None),
    ("an unknown kind", js('{"id":7001,"kind":"nope"}'), 7001),
    ("no kind", js('{"id":7002}'), 7002),
    ("no operation", js('{"id":7003,"kind":"call"}'), 7003),
    ("arguments as an array", js('{"id":7004,"kind":"call","operation":"app.name","args":[]}'), 7004),
    ("an unexpected field", js('{"id":7005,"kind":"call","operation":"app.name","extra":1}'), 7005),
    ("a host command", js('{"id":7006,"kind":"invoke","command":"toggle_panel_cmd","args":{}}'), 7006),
    ("trailing garbage", js('{"id":7007,"kind":"call","operation":"app.name"} x'), None),
    ("a trailing NUL", js('{"id":7008,"kind":"call","operation":"app.name"}\u0000'), None),
    ("a lone surrogate escape", js('{"id":7009,"kind":"emit","event":"e","payload":"\\ud800"}'), 7009),
    ("nested 100 deep", f'`{{"id":7010,"kind":"emit","event":"e","payload":${{JSON.stringify(hostile.deep(100))}}}}`',
     7010),
    ("6 MiB of text", f'`{{"id":7011,"kind":"emit","event":"e","payload":"${{"x".repeat({6 * MIB})}}"}}`', 7011),
    ("100000 open brackets", '"[".repeat(100000)', None),
]

# Stopping a listener that does not exist is a no-op, like removeEventListener:
# the page's unlisten function may be called twice.
UNKNOWN_LISTENER = js('{"id":7012,"kind":"unlisten","event":"ixel-state","listener":123456789}')


def check_raw_requests(t, dash):
    for name, detail_js, request_id in RAW_CASES:
        answer = dash.eval(f"hostile.raw({detail_js})", timeout=60)
        replies = answer.get("value") or []
        if not t.equal(f"raw request, {name}: exactly one reply", len(replies), 1):
            continue
        reply = replies[0]
        t.check(f"raw request, {name}: refused with a clear message",
                reply.get("kind") == "reply" and reply.get("ok") is False and
                CLEAR_ERROR.match(str(reply.get("error"))), reply)
        t.equal(f"raw request, {name}: the reply carries the request's id", reply.get("id"), request_id)
    answer = dash.eval(f"hostile.raw({UNKNOWN_LISTENER})", timeout=60)
    t.equal("raw request, a listener id that was never handed out: one plain success",
            answer.get("value"), [{"kind": "reply", "id": 7012, "ok": True, "value": None}])


# --- afterwards -------------------------------------------------------------------------------


def check_still_answers(t, dash, prog, bubble):
    t.check("the program is still running", prog.alive())
    answer = dash.eval("ixel.call('app.name')")
    t.equal("a normal call still works", answer.get("value"), "Ixel")
    got = emit(dash, "ixel-cmd-set-state", '"idle"')
    t.equal("a normal event still works", got["events"], ["idle"])
    t.check("the bubble window is still mapped", xwin.is_viewable(bubble))


def test(t):
    harness.require_test_dashboard()
    record = harness.install_url_recorder()
    watcher = sni.start_watcher(os.path.join(os.environ["IXEL_E2E_DIR"], "sni-items.txt"))
    try:
        run_cases(t, record)
    finally:
        watcher.stop()


def run_cases(t, record):
    dash = Dashboard()
    since = dash.mark()
    prog = Program().start()
    bubble = xwin.wait_for_role("bubble", timeout=60, pid_=prog.pid)
    if not t.check("the bubble window exists", bubble is not None):
        return
    if not t.check("the dashboard loads in the panel", dash.wait_report("loaded", since=since, timeout=60)):
        return
    if not harness.reload_quiet_dashboard(t, dash, CLIENT):
        return
    dash = PageClient(dash)
    dash.eval(HELPERS)
    hud = xwin.program_windows(prog.pid).get("hud")

    check_events(t, dash, hud)
    check_still_answers(t, dash, prog, bubble)
    check_open_external(t, dash, record)
    check_builtins(t, dash, bubble)
    check_raw_requests(t, dash)
    check_still_answers(t, dash, prog, bubble)
    prog.stop()


if __name__ == "__main__":
    harness.run(test)
