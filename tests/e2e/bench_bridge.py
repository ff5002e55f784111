#!/usr/bin/python3
"""Bridge and page-origin benchmark (prints figures; not a test): round trips
of a built-in operation and of an event from the dashboard through the host
back to a listener, event throughput without loss, and the speed at which
the dashboard reads the embedded model archive."""

import json

from harness import Dashboard, Program

ROUND_TRIPS = 10000
BURST = 20000

MEASURE = """
(async () => {
  const pct = (xs, p) => { const s = xs.slice().sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * s.length))]; };
  // The engine rounds performance.now() to whole milliseconds, so round
  // trips are timed in batches of 50 and each batch gives its mean.
  const BATCH = 50;
  const calls = [];
  for (let b = 0; b < %(n)d / BATCH; b++) {
    const t0 = performance.now();
    for (let i = 0; i < BATCH; i++) await ixel.call("window.is_visible", { label: "bubble" });
    calls.push((performance.now() - t0) / BATCH);
  }
  const echoes = [];
  let resolveEcho = null;
  const unlisten = await ixel.listen("bench-echo", () => { if (resolveEcho) resolveEcho(); });
  for (let b = 0; b < %(n)d / BATCH; b++) {
    const t0 = performance.now();
    for (let i = 0; i < BATCH; i++) await new Promise((r) => { resolveEcho = r; ixel.emit("bench-echo", i); });
    echoes.push((performance.now() - t0) / BATCH);
  }
  await unlisten();
  let received = 0;
  let doneBurst = null;
  const stopBurst = await ixel.listen("bench-burst", () => { if (++received === %(burst)d) doneBurst(); });
  const b0 = performance.now();
  const finished = new Promise((r) => { doneBurst = r; });
  const sends = [];
  for (let i = 0; i < %(burst)d; i++) sends.push(ixel.emit("bench-burst", i));
  await Promise.all(sends);
  await Promise.race([finished, new Promise((r) => setTimeout(r, 30000))]);
  const burstMs = performance.now() - b0;
  await stopBurst();
  const f0 = performance.now();
  const r = await fetch("ixel://localhost/models/vosk-model-small-en-us-0.15.tar.gz");
  const size = (await r.arrayBuffer()).byteLength;
  const fetchMs = performance.now() - f0;
  return { call_median: pct(calls, 0.5), call_p99: pct(calls, 0.99),
           event_median: pct(echoes, 0.5), event_p99: pct(echoes, 0.99),
           burst_sent: %(burst)d, burst_received: received, burst_per_s: received / (burstMs / 1000),
           archive_bytes: size, archive_ms: fetchMs };
})()
"""


def main():
    dash = Dashboard()
    since = dash.mark()
    prog = Program().start()
    if dash.wait_report("loaded", since=since, timeout=60) is None:
        raise SystemExit("the dashboard did not load")
    answer = dash.eval(MEASURE % {"n": ROUND_TRIPS, "burst": BURST}, timeout=600)
    prog.stop()
    if not answer.get("ok"):
        raise SystemExit(f"measurement failed: {answer}")
    v = answer["value"]
    print(f"built-in call round trip ({ROUND_TRIPS}, means of batches of 50): median {v['call_median']:.3f} ms, p99 {v['call_p99']:.3f} ms")
    print(f"event round trip dashboard -> host -> listener ({ROUND_TRIPS}): "
          f"median {v['event_median']:.3f} ms, p99 {v['event_p99']:.3f} ms")
    print(f"event burst: {v['burst_received']}/{v['burst_sent']} delivered, {v['burst_per_s']:.0f} events/s")
    mb = v["archive_bytes"] / 1e6
    print(f"model archive read by the dashboard: {mb:.1f} MB in {v['archive_ms']:.0f} ms "
          f"({mb / (v['archive_ms'] / 1000):.1f} MB/s)")
    print(json.dumps(v))


if __name__ == "__main__":
    main()
