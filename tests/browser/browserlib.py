"""Drives headless Chromium over the DevTools protocol on a pipe, serves a folder over
HTTP on the loopback address, and reads PNG pictures: what the browser tests need,
with the standard library alone."""

import base64
import fcntl
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import sys
import threading
import time
from functools import partial

# The PNG decoder the tests share.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import png_pixels  # noqa: E402

# Chromium reads commands from descriptor 3 and writes answers to descriptor 4, each
# message JSON ended by a NUL byte.
COMMAND_FD = 3
ANSWER_FD = 4


class BrowserError(Exception):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Chromium:
    """One headless Chromium with one page, attached over the DevTools pipe."""

    def __init__(self, executable, width=1280, height=720):
        self.profile = tempfile.mkdtemp(prefix="quillmere-chromium-")
        command_read, self.command_write = os.pipe()
        self.answer_read, answer_write = os.pipe()
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
                 "--window-size=%d,%d" % (width, height), "--hide-scrollbars", "--mute-audio"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")

        def join_pipes():
            # Moved above the two numbers first, so that neither clobbers the other.
            high_command = fcntl.fcntl(command_read, fcntl.F_DUPFD, 10)
            high_answer = fcntl.fcntl(answer_write, fcntl.F_DUPFD, 10)
            os.dup2(high_command, COMMAND_FD)
            os.dup2(high_answer, ANSWER_FD)

        self.process = subprocess.Popen([executable] + flags + ["about:blank"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=join_pipes, pass_fds=(COMMAND_FD, ANSWER_FD))
        os.close(command_read)
        os.close(answer_write)
        self.next_id = 0
        self.answers = {}
        self.events = []
        self.condition = threading.Condition()
        self.reader = threading.Thread(target=self._read_answers, daemon=True)
        self.reader.start()
        self.session = None
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")

    def _read_answers(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.answer_read, 1 << 20)
            except OSError:
                chunk = b""
            if not chunk:
                with self.condition:
                    self.answers["closed"] = True
                    self.condition.notify_all()
                return
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                answer = json.loads(message)
                with self.condition:
                    if "id" in answer:
                        self.answers[answer["id"]] = answer
                    else:
                        self.events.append(answer)
                    self.condition.notify_all()

    def call(self, method, params=None, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session is not None and not method.startswith("Target."):
            message["sessionId"] = self.session
        os.write(self.command_write, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self.condition:
            while self.next_id not in self.answers:
                if "closed" in self.answers:
                    raise BrowserError("Chromium closed its pipe during " + method)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError(method + " got no answer in %d s" % timeout)
                self.condition.wait(left)
            answer = self.answers.pop(self.next_id)
        if "error" in answer:
            raise BrowserError("%s failed: %s" % (method, answer["error"]))
        return answer.get("result", {})

    def evaluate(self, expression, timeout=30):
        """The value of a JavaScript expression in the page; promises are awaited."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise BrowserError("the page threw: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60, what=None):
        """Polls the expression until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("timed out waiting for " + (what or expression))
            time.sleep(0.05)

    def page_errors(self):
        """Exceptions the page's own scripts threw that nothing caught (those of the
        expressions evaluated here have no address and are answered to the caller)."""
        with self.condition:
            return [event["params"]["exceptionDetails"] for event in self.events
                    if event.get("method") == "Runtime.exceptionThrown"
                    and event["params"]["exceptionDetails"].get("url")]

    def screenshot(self):
        """The page as the window shows it: (width, height, rows of RGB bytes)."""
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        return decode_png(base64.b64decode(data))

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "buttons": 1 if kind == "mousePressed" else 0,
                                                   "clickCount": 1})

    def close(self):
        try:
            os.write(self.command_write, json.dumps({"id": 0, "method": "Browser.close"}).encode() + b"\0")
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        os.close(self.command_write)
        shutil.rmtree(self.profile, ignore_errors=True)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *arguments):
        pass

    # Every path answered with an error is kept, so that a test can hold that the page
    # asks for nothing the build does not make (an icon the browser looks for, say).
    def log_request(self, code="-", size="-"):
        if isinstance(code, int) and code >= 400:
            self.server.refused_paths.append(self.path)


class FaultyHandler(QuietHandler):
    """Serves the folder, but answers the files named in `faults` as a failing server
    would: "error" a 500, "cut" a body that ends early, "silent" never."""

    faults = {}

    def do_GET(self):
        fault = self.faults.get(self.path.lstrip("/"))
        if fault == "error":
            self.send_error(500)
        elif fault == "cut":
            self.send_response(200)
            self.send_header("Content-Length", "4096")
            self.end_headers()
            self.wfile.write(b"BM" + b"\0" * 100)
            self.wfile.flush()
            self.close_connection = True
        elif fault == "silent":
            time.sleep(30)
        else:
            super().do_GET()


class FolderServer:
    """Serves a folder on 127.0.0.1 at a port the system picks, until closed; the files
    named in `faults` fail as FaultyHandler says."""

    def __init__(self, folder, faults=None):
        handler = type("Handler", (FaultyHandler,), {"faults": dict(faults or {})})
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), partial(handler, directory=folder))
        self.server.refused_paths = []
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def refused_paths(self):
        """The paths asked for so far that were answered with an error, in order."""
        return list(self.server.refused_paths)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def decode_png(data):
    """(width, height, rows) of an 8-bit RGB or RGBA PNG without interlacing; each row is
    bytes of red, green, blue (alpha dropped)."""
    width, height, channels, rows = png_pixels.decode(data)
    if channels == 4:
        rows = [bytes(b for i, b in enumerate(row) if i % 4 != 3) for row in rows]
    return width, height, rows
