#!/usr/bin/python3
"""Who may call what, seen from real pages: a cross-origin iframe inside the
dashboard gets no bridge and cannot reach the host through the dashboard's;
a page on another port has no rights, whether the panel was sent there by a
link or by a redirect of the dashboard's server; the dashboard reads the embedded files
cross-origin with the exact bytes and no content-security policy. Run in a
session started with --dashboard-port 3001."""

import json
import os
import time
from urllib.parse import quote

import harness
import xwin
from harness import Dashboard, Program

ARCHIVE = "ixel://localhost/models/vosk-model-small-en-us-0.15.tar.gz"


def fetch_summary(url):
    # Reads a file of the program's own origin and describes what came back.
    return f"""
      (async () => {{
        const r = await fetch({json.dumps(url)});
        const bytes = new Uint8Array(await r.arrayBuffer());
        let sum = 0;
        for (let i = 0; i < bytes.length; i++) sum = (sum * 31 + bytes[i]) >>> 0;
        return {{ status: r.status, type: r.headers.get("content-type"),
                  csp: r.headers.get("content-security-policy"),
                  size: bytes.length, head: Array.from(bytes.slice(0, 2)), sum }};
      }})()"""


def local_checksum(path):
    total = 0
    with open(path, "rb") as f:
        for byte in f.read():
            total = (total * 31 + byte) & 0xFFFFFFFF
    return total


def check_iframe(t, dash, since):
    # A cross-origin frame inside the dashboard (another port on loopback).
    dash.eval("""(() => { const f = document.createElement("iframe");
                          f.src = "http://127.0.0.1:3001/dashboard?client=inner&autoplay=0&listen=none";
                          document.body.appendChild(f); return true; })()""")
    inner = dash.wait_report("loaded", client="inner", since=since, timeout=30)
    if not t.check("the iframe on port 3001 loads", inner is not None):
        return
    t.equal("the iframe gets no bridge", inner.get("bridge"), False)
    probe = dash.eval("""(() => {
        const out = { handlers: typeof (window.webkit && window.webkit.messageHandlers &&
                                        window.webkit.messageHandlers.ixel) };
        try { out.parent = typeof window.top.ixel; } catch (e) { out.parent = "blocked"; }
        // Forge the bridge's own request event in this frame's document.
        document.dispatchEvent(new CustomEvent("ixel:request", { detail: JSON.stringify(
            { id: 1, kind: "emit", event: "ixel-cmd-set-hud", payload: true }) }));
        return out; })()""", client="inner")
    value = probe.get("value") or {}
    t.equal("the iframe sees no message handler", value.get("handlers"), "undefined")
    t.equal("the iframe cannot reach the dashboard's bridge", value.get("parent"), "blocked")
    time.sleep(1.5)
    hud = xwin.program_windows().get("hud")
    t.check("a forged request from the iframe does nothing (HUD stays hidden)",
            hud is not None and not xwin.is_viewable(hud))
    # The dashboard itself may do it.
    dash.act("emit", event="ixel-cmd-set-hud", payload=True)
    t.check("the same event from the dashboard shows the HUD", hud is not None and xwin.wait_viewable(hud, timeout=10))


def check_assets(t, dash):
    manifest = {}
    if os.environ.get("IXEL_ASSET_MANIFEST"):
        with open(os.environ["IXEL_ASSET_MANIFEST"]) as f:
            manifest = dict(line.rstrip("\n").split("\t")[:2] for line in f if "\t" in line)
    answer = dash.eval(fetch_summary(ARCHIVE), timeout=60)
    got = answer.get("value") or {}
    t.check("the dashboard reads the archive cross-origin", answer.get("ok") and got.get("status") == 200, answer)
    t.equal("archive: gzip signature", got.get("head"), [0x1F, 0x8B])
    t.equal("archive: content type", got.get("type"), "application/gzip")
    t.equal("archive: no content-security policy", got.get("csp"), None)
    if manifest and "/models/vosk-model-small-en-us-0.15.tar.gz" in manifest:
        source = manifest["/models/vosk-model-small-en-us-0.15.tar.gz"]
        t.equal("archive: exact bytes", (got.get("size"), got.get("sum")),
                (len(open(source, "rb").read()), local_checksum(source)))
    page = dash.eval(fetch_summary("ixel://localhost/bubble"), timeout=30).get("value") or {}
    t.equal("/bubble serves the bubble page as HTML", (page.get("status"), (page.get("type") or "").split(";")[0]),
            (200, "text/html"))
    t.equal("no content-security policy on pages", page.get("csp"), None)
    missing = dash.eval("fetch('ixel://localhost/index.html').then(r => r.status, e => 'failed')").get("value")
    t.equal("/index.html is not served", missing, "failed")


def navigate(dash, client, url):
    """Has the page named client send the panel to url."""
    dash.eval(f"setTimeout(() => {{ location.href = {json.dumps(url)}; }}, 100); true", client=client)


def check_other_port(t, since):
    # The same dashboard page on port 3001 has the bridge object but none of
    # the dashboard's rights, whether the panel went there by a link or the
    # dashboard's server redirected it; a redirect back restores them.
    dash = Dashboard()
    other = "http://127.0.0.1:3001/dashboard?autoplay=0&listen=none&client="
    home = "http://127.0.0.1:3000/dashboard?autoplay=0&listen=none&client="
    steps = [
        ("dashboard", "moved", other + "moved", False),
        ("moved", "home", home + "home", True),
        ("home", "redirected", "http://127.0.0.1:3000/redirect?to=" + quote(other + "redirected"), False),
        ("redirected", "back", "http://127.0.0.1:3001/redirect?to=" + quote(home + "back"), True),
    ]
    for client, arrives, url, rights in steps:
        since = dash.mark()
        navigate(dash, client, url)
        loaded = dash.wait_report("loaded", client=arrives, since=since, timeout=30)
        if not t.check(f"the panel arrives as {arrives!r}", loaded is not None):
            return
        t.equal(f"{arrives}: the page gets the bridge object", loaded.get("bridge"), True)
        listen = dash.act("listen", client=arrives, event="ixel-state")
        call = dash.act("call", client=arrives, operation="app.name")
        if rights:
            t.check(f"{arrives}: the dashboard's rights hold", listen.get("ok") and call.get("value") == "Ixel",
                    (listen, call))
        else:
            t.check(f"{arrives}: events and built-in operations are refused",
                    all(not r.get("ok") and "not allowed" in str(r.get("error")) for r in (listen, call)),
                    (listen, call))


def test(t):
    harness.require_test_dashboard()
    dash = Dashboard()
    since = dash.mark()
    prog = Program().start()
    loaded = dash.wait_report("loaded", since=since, timeout=40)
    if not t.check("the dashboard loads in the panel", loaded is not None):
        return
    check_assets(t, dash)
    check_iframe(t, dash, since)
    check_other_port(t, dash.mark())
    prog.stop()


if __name__ == "__main__":
    harness.run(test)
