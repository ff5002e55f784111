#!/usr/bin/python3
"""Test stand-in for the assistant dashboard, with a channel to the tests.

Serves the dashboard page and records what the page reports about itself;
tests read those reports and queue actions for the page to perform.

  GET  /dashboard             the dashboard page (dashboard.html); query
                              parameters configure it (see the page)
  GET  /files/NAME            another file of this folder (pages for frames ...)
  GET  /tone.wav              a short generated tone for playback checks
  POST /report                the page reports a JSON object (or a list of them)
  GET  /reports?since=&client=&kind=&wait=
                              reports with seq >= since, optionally filtered;
                              waits up to `wait` seconds for a first match
  POST /action                queue {"client": ..., "op": ..., ...}; answers {"id": N}
  GET  /next-action?client=&wait=
                              the next action queued for that client (long poll;
                              204 when none came in time)
  GET  /health                "ok"
  GET  /redirect?to=URL       302 to URL (a dashboard that sends its window elsewhere)
  GET  /slow?ms=N             the dashboard page after N ms (at most 10 s): an address
                              whose navigation stays pending that long

All ports given with --port share one record, so a page on another port (an
iframe of a different origin) reports into the same place.
"""

import argparse
import collections
import io
import json
import math
import os
import select
import socket
import struct
import sys
import threading
import time
import wave
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))
MAX_BODY = 1 << 20
MAX_WAIT = 60.0


def make_tone(seconds=1.5, rate=8000, freq=440.0):
    """A mono 16-bit sine tone as WAV bytes."""
    frames = bytearray()
    for i in range(int(seconds * rate)):
        frames += struct.pack("<h", int(8000 * math.sin(2 * math.pi * freq * i / rate)))
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))
    return out.getvalue()


class Record:
    """Reports and queued actions, shared by all request threads."""

    def __init__(self):
        self.cond = threading.Condition()
        self.reports = []
        self.actions = collections.defaultdict(collections.deque)
        self.next_action_id = 1

    def add_reports(self, items, extra):
        with self.cond:
            for item in items:
                entry = dict(item)
                entry.update(extra)
                entry["seq"] = len(self.reports)
                self.reports.append(entry)
            self.cond.notify_all()

    def query(self, since, client, kind, wait):
        def matching():
            return [r for r in self.reports[since:]
                    if (client is None or r.get("client") == client)
                    and (kind is None or r.get("kind") == kind)]

        deadline = time.monotonic() + wait
        with self.cond:
            found = matching()
            while not found and time.monotonic() < deadline:
                self.cond.wait(deadline - time.monotonic())
                found = matching()
            return found, len(self.reports)

    def queue_action(self, action):
        with self.cond:
            action = dict(action)
            action["id"] = self.next_action_id
            self.next_action_id += 1
            self.actions[action.get("client", "dashboard")].append(action)
            self.cond.notify_all()
            return action["id"]

    def take_action(self, client, wait, still_asking):
        """The next action for `client`, waiting up to `wait` s; None when
        none came or the asking page went away meanwhile (a stopped
        program's page), so the action stays for the next page."""
        deadline = time.monotonic() + wait
        with self.cond:
            queue = self.actions[client]
            while not queue and time.monotonic() < deadline:
                self.cond.wait(min(0.5, deadline - time.monotonic()))
                if not still_asking():
                    return None
            return queue.popleft() if queue and still_asking() else None

    def put_back(self, client, action):
        """Returns an action that could not be delivered to the front of its queue."""
        with self.cond:
            self.actions[client].appendleft(action)
            self.cond.notify_all()


class Handler(BaseHTTPRequestHandler):
    server_version = "IxelTestDashboard/1"
    protocol_version = "HTTP/1.1"
    record = None  # set in main()
    tone = b""

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (time.strftime("%H:%M:%S"), fmt % args))

    # --- helpers --------------------------------------------------------
    def send_body(self, status, body, content_type, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for key, value in headers:
            self.send_header(key, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def peer_connected(self):
        """False once the page that sent this request has closed its end
        (the socket reads as ended) or reset it."""
        try:
            readable, _, _ = select.select([self.connection], [], [], 0)
            return not readable or self.connection.recv(1, socket.MSG_PEEK) != b""
        except OSError:
            return False

    def send_json(self, value, status=HTTPStatus.OK):
        self.send_body(status, json.dumps(value).encode(), "application/json")

    def send_error_text(self, status, text):
        self.send_body(status, text.encode(), "text/plain; charset=utf-8")

    def read_json(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length <= 0 or length > MAX_BODY:
            raise ValueError("missing or oversized body")
        return json.loads(self.rfile.read(length))

    def params(self):
        query = parse_qs(urlsplit(self.path).query)
        return {k: v[-1] for k, v in query.items()}

    def wait_param(self, params):
        try:
            return max(0.0, min(float(params.get("wait", 0)), MAX_WAIT))
        except ValueError:
            return 0.0

    def serve_file(self, name):
        # Only plain file names of this folder; no paths.
        if not name or "/" in name or "\\" in name or name.startswith("."):
            return self.send_error_text(HTTPStatus.NOT_FOUND, "not found")
        path = os.path.join(HERE, name)
        if not os.path.isfile(path) or name == "server.py":
            return self.send_error_text(HTTPStatus.NOT_FOUND, "not found")
        kinds = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
                 ".css": "text/css", ".json": "application/json"}
        ext = os.path.splitext(name)[1]
        with open(path, "rb") as f:
            self.send_body(HTTPStatus.OK, f.read(), kinds.get(ext, "application/octet-stream"))

    # --- routes -----------------------------------------------------------
    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        path = urlsplit(self.path).path
        params = self.params()
        if path in ("/dashboard", "/dashboard/", "/dashboard.html"):
            return self.serve_file("dashboard.html")
        if path.startswith("/files/"):
            return self.serve_file(path[len("/files/"):])
        if path == "/tone.wav":
            return self.send_body(HTTPStatus.OK, self.tone, "audio/wav")
        if path == "/health":
            return self.send_body(HTTPStatus.OK, b"ok", "text/plain")
        if path == "/redirect" and params.get("to"):
            self.send_response(HTTPStatus.FOUND)
            self.send_header("Location", params["to"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path == "/slow":
            try:
                delay = max(0.0, min(float(params.get("ms", 0)) / 1000, 10.0))
            except ValueError:
                delay = 0.0
            time.sleep(delay)
            try:
                return self.serve_file("dashboard.html")
            except OSError:
                return None  # the page stopped the navigation meanwhile
        if path == "/reports":
            try:
                since = max(0, int(params.get("since", 0)))
            except ValueError:
                since = 0
            found, next_seq = self.record.query(
                since, params.get("client"), params.get("kind"), self.wait_param(params))
            return self.send_json({"reports": found, "next": next_seq})
        if path == "/next-action":
            client = params.get("client", "dashboard")
            action = self.record.take_action(client, self.wait_param(params), self.peer_connected)
            if action is None:
                self.send_response(HTTPStatus.NO_CONTENT)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            try:
                return self.send_json(action)
            except OSError:
                self.record.put_back(client, action)
                raise
        if path == "/favicon.ico":
            return self.send_error_text(HTTPStatus.NOT_FOUND, "not found")
        return self.send_error_text(HTTPStatus.NOT_FOUND, "not found")

    def do_POST(self):
        path = urlsplit(self.path).path
        try:
            body = self.read_json()
        except (ValueError, json.JSONDecodeError) as e:
            return self.send_error_text(HTTPStatus.BAD_REQUEST, str(e))
        if path == "/report":
            items = body if isinstance(body, list) else [body]
            if not all(isinstance(i, dict) for i in items):
                return self.send_error_text(HTTPStatus.BAD_REQUEST, "expected objects")
            self.record.add_reports(items, {
                "time": time.time(),
                "port": self.server.server_address[1],
                "origin": self.headers.get("Origin"),
                "user_agent": self.headers.get("User-Agent"),
            })
            return self.send_json({"ok": True})
        if path == "/action":
            if not isinstance(body, dict) or not isinstance(body.get("op"), str):
                return self.send_error_text(HTTPStatus.BAD_REQUEST, "expected {op: ...}")
            return self.send_json({"id": self.record.queue_action(body)})
        return self.send_error_text(HTTPStatus.NOT_FOUND, "not found")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def bind(host, port, wait_seconds):
    """Binds, retrying while the port is busy (another session may hold it)."""
    deadline = time.monotonic() + wait_seconds
    warned = False
    while True:
        try:
            return Server((host, port), Handler)
        except OSError as e:
            if time.monotonic() >= deadline:
                raise
            if not warned:
                print(f"port {port} busy ({e}); waiting", file=sys.stderr, flush=True)
                warned = True
            time.sleep(0.5)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, action="append",
                        help="port to listen on (repeatable; default 3000)")
    parser.add_argument("--wait-for-port", type=float, default=0,
                        help="seconds to keep retrying a busy port")
    parser.add_argument("--ready-file", help="created once every port listens")
    args = parser.parse_args()

    Handler.record = Record()
    Handler.tone = make_tone()
    servers = [bind(args.host, port, args.wait_for_port) for port in (args.port or [3000])]
    for srv in servers[1:]:
        threading.Thread(target=srv.serve_forever, daemon=True).start()
    if args.ready_file:
        with open(args.ready_file, "w") as f:
            f.write(" ".join(str(s.server_address[1]) for s in servers))
    print("listening on", ", ".join(f"{args.host}:{s.server_address[1]}" for s in servers),
          file=sys.stderr, flush=True)
    try:
        servers[0].serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
