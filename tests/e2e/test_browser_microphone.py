#!/usr/bin/python3
"""The dashboard hears through the panel while the panel is hidden: right
after start, with the panel never shown, getUserMedia is granted at once, the
page's analyser sees the sound server's 440 Hz sine source, the devices carry
their names, and the sound server lists the engine recording while the track
is live and not after it stops. A capture started while the panel is shown keeps
delivering after it is hidden. The dashboard's other requests are answered at
once (notifications granted, geolocation and camera refused), geolocation also
while the panel was never shown; a page of
another origin in the panel is refused everything at once.

Runs in a session with --sound (a PulseAudio server whose default source is
the sine) and --dashboard-port 3001 (a second origin)."""

import re
import subprocess
import time

import harness
import xwin
from harness import Dashboard

CAPTURE = """(async () => {
  const t0 = performance.now();
  const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
  const granted_ms = performance.now() - t0;
  const ctx = new AudioContext();
  const analyser = ctx.createAnalyser();
  analyser.fftSize = 4096;
  const silent = ctx.createGain();
  silent.gain.value = 0;
  // An analyser is fed only while its graph reaches the destination.
  ctx.createMediaStreamSource(stream).connect(analyser);
  analyser.connect(silent);
  silent.connect(ctx.destination);
  window.__mic = { stream, ctx, analyser };
  // The sound server buffers up to a second or two before the first samples.
  const bins = new Float32Array(analyser.frequencyBinCount);
  let peak = 1;
  for (let tries = 0; tries < 40; tries++) {
    await new Promise((r) => setTimeout(r, 250));
    analyser.getFloatFrequencyData(bins);
    peak = 1;
    for (let i = 1; i < bins.length; i++) if (bins[i] > bins[peak]) peak = i;
    if (bins[peak] > -60 && Math.abs(peak * ctx.sampleRate / analyser.fftSize - 440) < 25) break;
  }
  const devices = await navigator.mediaDevices.enumerateDevices();
  return { granted_ms, peak_hz: peak * ctx.sampleRate / analyser.fftSize, peak_db: bins[peak],
           audio_state: ctx.state, visibility: document.visibilityState,
           labels: devices.filter((d) => d.kind === "audioinput").map((d) => d.label) };
})()"""

STOP = "window.__mic.stream.getTracks().forEach((t) => t.stop()); window.__mic.ctx.close(); true"

# Each request with a timer: what it answered and how long it took.
ANSWERS = """(async () => {
  // A request left unanswered reads "pending" after 8 s.
  const timed = async (f) => { const t0 = performance.now();
    let answer; try { answer = await Promise.race([f(), new Promise((r) => setTimeout(() => r("pending"), 8000))]); }
    catch (e) { answer = "error: " + e.name; }
    return { answer, ms: Math.round(performance.now() - t0) }; };
  return {
    microphone: await timed(async () => { const s = await navigator.mediaDevices.getUserMedia({ audio: true });
                                          s.getTracks().forEach((t) => t.stop()); return "granted"; }),
    camera: await timed(() => navigator.mediaDevices.getUserMedia({ video: true }).then(() => "granted")),
    geolocation: await timed(() => new Promise((resolve) => navigator.geolocation.getCurrentPosition(
      () => resolve("granted"), (e) => resolve("error code " + e.code), { timeout: 3000 }))),
    notification_permission: Notification.permission,
    request_permission: await timed(() => Notification.requestPermission()),
    query_microphone: await timed(() => navigator.permissions.query({ name: "microphone" }).then((s) => s.state)),
    query_notifications: await timed(() => navigator.permissions.query({ name: "notifications" }).then((s) => s.state)),
    query_geolocation: await timed(() => navigator.permissions.query({ name: "geolocation" }).then((s) => s.state)),
    webrtc: typeof RTCPeerConnection,
  };
})()"""


# Both ways of asking for the position, each with a timer, from a hidden page.
GEOLOCATION = """(async () => {
  const timed = async (f) => { const t0 = performance.now();
    const answer = await Promise.race([f(), new Promise((r) => setTimeout(() => r("pending"), 8000))]);
    return { answer, ms: Math.round(performance.now() - t0) }; };
  const ask = (how) => () => new Promise((resolve) => {
    const id = navigator.geolocation[how](() => resolve("granted"), (e) => {
      if (how === "watchPosition") navigator.geolocation.clearWatch(id);
      resolve("error code " + e.code);
    });
  });
  return { current: await timed(ask("getCurrentPosition")), watch: await timed(ask("watchPosition")),
           visibility: document.visibilityState };
})()"""

# What the dashboard gets while the panel is shown.
DASHBOARD_ANSWERS = {
    "microphone": "granted", "camera": "error", "geolocation": "error code 1",
    "notification_permission": "granted", "query_microphone": "granted",
    "query_notifications": "granted", "query_geolocation": "denied", "webrtc": "undefined"}


def pactl_short(kind):
    out = subprocess.run(["pactl", "list", "short", kind], capture_output=True, text=True, timeout=10).stdout
    return [line.split("\t") for line in out.splitlines() if line.strip()]


def engine_recordings():
    """The sound server's recording streams: (source name, application) each."""
    out = subprocess.run(["pactl", "list", "source-outputs"], capture_output=True, text=True, timeout=10).stdout
    sources = {fields[0]: fields[1] for fields in pactl_short("sources")}
    found = []
    for block in out.split("Source Output #")[1:]:
        source = re.search(r"^\s*Source: (\d+)", block, re.M)
        binary = re.search(r'application.process.binary = "([^"]*)"', block)
        found.append((sources.get(source.group(1)) if source else None, binary.group(1) if binary else None))
    return found


LEVEL = """(async () => {
  const { analyser, ctx } = window.__mic;
  const bins = new Float32Array(analyser.frequencyBinCount);
  await new Promise((r) => setTimeout(r, 500));
  analyser.getFloatFrequencyData(bins);
  let peak = 1;
  for (let i = 1; i < bins.length; i++) if (bins[i] > bins[peak]) peak = i;
  return { peak_hz: peak * ctx.sampleRate / analyser.fftSize, peak_db: bins[peak],
           visibility: document.visibilityState };
})()"""


def hears_tone(value):
    return abs(value["peak_hz"] - 440) < 25 and (value["peak_db"] or -1000) > -60


def start_capture(t, dash, when):
    result = dash.eval(CAPTURE, timeout=30)
    if not t.check(f"{when}: getUserMedia grants the microphone", result["ok"], result):
        return False
    value = result["value"]
    print(f"{when}: {value}")
    t.check(f"{when}: granted at once", value["granted_ms"] < 1000, value["granted_ms"])
    t.check(f"{when}: the page hears the 440 Hz tone", hears_tone(value), value)
    t.check(f"{when}: the input device carries its name", any(value["labels"]), value["labels"])
    t.equal(f"{when}: the sound server lists the engine recording from the sine source", engine_recordings(),
            [("mic", "WebKitWebProcess")])
    return True


def stop_capture(t, dash, when):
    t.check(f"{when}: stopping the track", dash.eval(STOP)["ok"])
    t.check(f"{when}: the recording ends when the track stops",
            xwin.wait_for(lambda: not engine_recordings(), timeout=10) is not None, engine_recordings())


def check_answers(t, dash, client, expected):
    answers = dash.eval(ANSWERS, client=client, timeout=60)
    print(f"{client} answers:", answers.get("value"))
    value = answers.get("value") or {}
    for name, wanted in expected.items():
        entry = value.get(name)
        if isinstance(entry, dict):
            t.check(f"{client}: {name} answered at once: {wanted}", entry["answer"].startswith(wanted)
                    and entry["ms"] < 1000, entry)
        else:
            t.equal(f"{client}: {name}", entry, wanted)


def set_panel(t, dash, prog, shown):
    op = "window.show" if shown else "window.hide"
    t.check(f"{op} of the panel", dash.act("call", operation=op, args={"label": "panel"})["ok"])
    panel = xwin.wait_for_role("panel", pid_=prog.pid)
    t.check(f"the panel is {'on' if shown else 'off'} screen",
            xwin.wait_for(lambda: xwin.is_viewable(panel) == shown, timeout=10) is not None)


def test(t):
    harness.require_test_dashboard()
    dash = Dashboard()
    prog, bubble = harness.start_with_bubble(t)
    if not bubble or not harness.dashboard_listens(t, dash, 0):
        return
    panel = xwin.program_windows(prog.pid).get("panel")
    t.check("the panel was never shown", panel is None or not xwin.is_viewable(panel))
    if start_capture(t, dash, "panel never shown"):
        stop_capture(t, dash, "panel never shown")

    # The engine holds a hidden page's geolocation request until it is shown:
    # the refusal comes as promptly while the panel was never shown. (A second
    # getUserMedia made while hidden waits for the panel by the engine's rule,
    # so the hidden look asks only for the position.)
    hidden = dash.eval(GEOLOCATION, timeout=30).get("value") or {}
    print("hidden panel, geolocation:", hidden)
    for name in ("current", "watch"):
        entry = hidden.get(name) or {}
        t.check(f"panel hidden: {name} position refused at once", entry.get("answer") == "error code 1"
                and entry.get("ms", 9999) < 1000 and hidden.get("visibility") == "hidden", hidden)

    # Shown, then hidden again while capturing: the audio keeps flowing.
    set_panel(t, dash, prog, True)
    check_answers(t, dash, "dashboard", DASHBOARD_ANSWERS)
    if start_capture(t, dash, "panel shown"):
        set_panel(t, dash, prog, False)
        level = dash.eval(LEVEL).get("value") or {}
        t.check("panel hidden again: the page still hears the tone", hears_tone(level) and
                level.get("visibility") == "hidden", level)
        t.equal("panel hidden again: the engine still records", engine_recordings(), [("mic", "WebKitWebProcess")])
        stop_capture(t, dash, "panel hidden again")

    # Another origin in the panel's top frame is refused everything at once.
    set_panel(t, dash, prog, True)
    since = dash.mark()
    dash.act("navigate", url="http://localhost:3001/dashboard?client=other&listen=none&autoplay=0")
    if not t.check("a page of another origin loads in the panel",
                   dash.wait_report("start", client="other", since=since, timeout=30) is not None):
        return
    check_answers(t, dash, "other", {
        "microphone": "error", "camera": "error", "geolocation": "error code 1",
        "request_permission": "denied", "query_microphone": "denied"})
    t.equal("other origin: no recording", engine_recordings(), [])


if __name__ == "__main__":
    harness.run(test)
