"""Script in the program's own pages, for tests: the web engine's remote
inspector, which the engine serves over HTTP and WebSocket when the program
runs with WEBKIT_INSPECTOR_HTTP_SERVER=HOST:PORT (see inspector_env). The
local pages have no test channel of their own, so a test evaluates its
script in them through the inspector's Runtime.evaluate, in the page's own
world, where the page's `window.ixel` lives.

  page = inspector.Page(port, "ixel://localhost/bubble.html")
  page.run("return await ixel.invoke('is_panel_hidden');")   # -> {"ok": True, "value": True}
"""

import base64
import html
import json
import os
import re
import socket
import struct
import time
import urllib.request

HOST = "127.0.0.1"


def inspector_env(port):
    return {"WEBKIT_INSPECTOR_HTTP_SERVER": f"{HOST}:{port}"}


class WebSocket:
    """A minimal WebSocket client (RFC 6455): text messages, no extensions."""

    def __init__(self, host, port, path, timeout=20):
        self.sock = socket.create_connection((host, port), timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        response = b""
        while b"\r\n\r\n" not in response:
            chunk = self.sock.recv(1)
            if not chunk:
                raise ConnectionError("the inspector closed the connection during the handshake")
            response += chunk
        if b" 101 " not in response.split(b"\r\n", 1)[0]:
            raise ConnectionError(f"no WebSocket upgrade: {response[:200]!r}")

    def close(self):
        self.sock.close()

    def _frame(self, opcode, data):
        mask = os.urandom(4)
        header = bytearray([0x80 | opcode])
        if len(data) < 126:
            header.append(0x80 | len(data))
        elif len(data) < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        self.sock.sendall(bytes(header) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def send(self, text):
        self._frame(0x1, text.encode())

    def _exactly(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError("the inspector closed the connection")
            data += chunk
        return data

    def recv(self):
        message = b""
        while True:
            first, second = self._exactly(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._exactly(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._exactly(8))[0]
            mask = self._exactly(4) if second & 0x80 else None
            payload = self._exactly(length)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            opcode = first & 0x0F
            if opcode == 0x8:
                raise ConnectionError("the inspector closed the connection")
            if opcode == 0x9:
                self._frame(0xA, payload)
                continue
            if opcode in (0x0, 0x1, 0x2):
                message += payload
                if first & 0x80:
                    return message.decode("utf-8", "replace")


def targets(port):
    """(page URL, socket path) of every page the inspector offers."""
    with urllib.request.urlopen(f"http://{HOST}:{port}/", timeout=10) as r:
        listing = r.read().decode("utf-8", "replace")
    return [(html.unescape(url), path) for url, path in
            re.findall(r'class="targeturl">([^<]*)</div>.*?(/socket/\d+/\d+/WebPage)', listing, re.S)]


class Page:
    """One page of the program, found by its URL, to evaluate script in."""

    def __init__(self, port, url, timeout=30):
        deadline = time.monotonic() + timeout
        path = None
        while path is None:
            try:
                path = dict(targets(port)).get(url)
            except OSError:
                pass
            if path is None:
                if time.monotonic() > deadline:
                    raise TimeoutError(f"the inspector offers no page {url}")
                time.sleep(0.3)
        self.ws = WebSocket(HOST, port, path)
        self.next_id = 1
        self.target = None
        self.ws.sock.settimeout(2)
        try:  # pages with targets announce theirs first; older engines have none
            while self.target is None:
                message = json.loads(self.ws.recv())
                if message.get("method") == "Target.targetCreated":
                    info = message["params"]["targetInfo"]
                    if info.get("type") == "page":
                        self.target = info["targetId"]
        except (socket.timeout, TimeoutError):
            pass
        self.ws.sock.settimeout(timeout)

    def close(self):
        self.ws.close()

    def _command(self, method, params):
        inner_id = self.next_id
        self.next_id += 1
        command = json.dumps({"id": inner_id, "method": method, "params": params})
        if self.target is None:
            self.ws.send(command)
        else:
            self.ws.send(json.dumps({"id": inner_id, "method": "Target.sendMessageToTarget",
                                     "params": {"targetId": self.target, "message": command}}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("method") == "Target.dispatchMessageFromTarget":
                message = json.loads(message["params"]["message"])
            elif self.target is not None:
                if "error" in message and message.get("id") == inner_id:
                    raise RuntimeError(f"Target.sendMessageToTarget: {message['error']}")
                continue  # the outer command's own reply, or an event
            if message.get("id") == inner_id and "method" not in message:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message["result"]

    def evaluate(self, expression):
        """The JSON value of a script expression."""
        result = self._command("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if result.get("wasThrown"):
            raise RuntimeError(f"script threw: {result['result'].get('description')}")
        return result["result"].get("value")

    def run(self, body, timeout=20):
        """Runs an async function body in the page; {"ok": True, "value": ...}
        or {"ok": False, "error": message} once it settles."""
        slot = f"__ixelTest{self.next_id}"
        self.evaluate(f"window.{slot} = null; (async () => {{ {body} }})().then("
                      f"v => {{ window.{slot} = {{ ok: true, value: v === undefined ? null : v }}; }}, "
                      f"e => {{ window.{slot} = {{ ok: false, error: String(e && e.message || e) }}; }}); 0")
        deadline = time.monotonic() + timeout
        while True:
            settled = self.evaluate(f"JSON.stringify(window.{slot})")
            if settled and settled != "null":
                return json.loads(settled)
            if time.monotonic() > deadline:
                raise TimeoutError(f"the page's script did not settle: {body}")
            time.sleep(0.05)
