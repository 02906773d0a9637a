#!/usr/bin/env python3
"""The demonstration's web page in headless Chromium. Each case serves the built page
on the loopback address, loads it in a fresh browser and checks one behaviour:

  frames      the canvas's own pixels after frames 1 and 120 equal the capture tool's
  screenshot  the window shows the square lit, scaled to fit, and black around it
  click       a click on the frame ends the program and the page says so; a click on
              the full-screen button does not; starting again runs it anew
  missing     without heightmap.bmp the page shows the program's one-line report and
              no frame
  fetch       a picture request that fails (a 500, a body cut off, no answer) ends the
              page within moments of the 10 s limit with its own line that gives the
              cause, and the program never starts

Exits 77 (skipped) when Chromium or the built page is missing, or fails then when
QUILLMERE_BROWSER_TESTS_REQUIRED is 1 (continuous integration sets it).
Usage: browser-test.py --page FOLDER --capture QUILLMERE-CAPTURE CASE [--screenshot OUT.png]
"""

import argparse
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The source folder stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browserlib import BrowserError, Chromium, FolderServer, decode_png, find_chromium  # noqa: E402

SKIPPED = 77
FRAME_WIDTH, FRAME_HEIGHT = 640, 480
WINDOW_WIDTH, WINDOW_HEIGHT = 1280, 720
CAPTURED_FRAMES = (1, 120)
# The page marks its root with the program's exit status once the program has ended.
ENDED_STATUS = "document.documentElement && document.documentElement.dataset.ended"

# Runs before the page's own scripts: keeps the canvas's pixels of the frames asked for,
# read back right after each was drawn, and when every frame came and how long the
# program worked on it.
FRAME_WATCH = """
window.quillmereWatch = {frames: [], pixels: {}};
document.addEventListener('DOMContentLoaded', function () {
  var canvas = document.getElementById('frame');
  canvas.addEventListener('quillmere-frame', function (event) {
    var watch = window.quillmereWatch;
    watch.frames.push({frame: event.detail.frame, at: performance.now(), work: event.detail.workMilliseconds});
    if ([%s].indexOf(event.detail.frame) < 0) return;
    var image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    var text = '';
    for (var i = 0; i < image.data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, image.data.subarray(i, i + 0x8000));
    }
    watch.pixels[event.detail.frame] = {width: image.width, height: image.height, rgba: btoa(text)};
  });
});
""" % ", ".join(str(n) for n in CAPTURED_FRAMES)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def open_page(page_folder, faults=None):
    chromium = Chromium(find_chromium(), WINDOW_WIDTH, WINDOW_HEIGHT)
    chromium.call("Emulation.setDeviceMetricsOverride", {"width": WINDOW_WIDTH, "height": WINDOW_HEIGHT,
                                                         "deviceScaleFactor": 1, "mobile": False})
    chromium.call("Page.addScriptToEvaluateOnNewDocument", {"source": FRAME_WATCH})
    server = FolderServer(page_folder, faults)
    chromium.call("Page.navigate", {"url": server.url})
    return chromium, server


def wait_for_frame(chromium, number):
    chromium.wait_for("window.quillmereWatch && window.quillmereWatch.frames.length >= %d" % number,
                      timeout=120, what="frame %d" % number)


def capture_frame(capture_tool, assets, number):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "frame.png")
        subprocess.run([capture_tool, "--assets", assets, "--frame", str(number), out], check=True)
        with open(out, "rb") as png:
            return decode_png(png.read())


def check_frames(chromium, arguments):
    wait_for_frame(chromium, max(CAPTURED_FRAMES))
    for number in CAPTURED_FRAMES:
        shown = chromium.evaluate("window.quillmereWatch.pixels[%d]" % number)
        if not shown:
            fail("frame %d was not read back" % number)
        if (shown["width"], shown["height"]) != (FRAME_WIDTH, FRAME_HEIGHT):
            fail("the canvas is %dx%d" % (shown["width"], shown["height"]))
        rgba = base64.b64decode(shown["rgba"])
        width, height, rows = capture_frame(arguments.capture, arguments.page, number)
        if (width, height) != (FRAME_WIDTH, FRAME_HEIGHT):
            fail("the capture tool's frame is %dx%d" % (width, height))
        differing = 0
        first = None
        for y in range(height):
            row = rows[y]
            for x in range(width):
                at = (y * width + x) * 4
                page_pixel = (rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3])
                tool_pixel = (row[3 * x], row[3 * x + 1], row[3 * x + 2], 255)
                if page_pixel != tool_pixel:
                    differing += 1
                    first = first or (x, y, page_pixel, tool_pixel)
        if differing:
            fail("frame %d: %d pixels differ from the capture tool's; first at %s" % (number, differing, first))
        print("frame %d: all %d pixels equal the capture tool's" % (number, width * height))


def report_timing(chromium):
    frames = chromium.evaluate("window.quillmereWatch.frames")
    first = frames[0]["at"]
    work = sorted(frame["work"] for frame in frames[1:])
    intervals = sorted(b["at"] - a["at"] for a, b in zip(frames, frames[1:]))
    print("start-up to first frame: %.0f ms; program's work per frame: median %.2f ms; frames %.2f ms apart"
          % (first, work[len(work) // 2], intervals[len(intervals) // 2]))


def check_screenshot(chromium, arguments):
    wait_for_frame(chromium, 30)
    shot = chromium.call("Page.captureScreenshot", {"format": "png"})["data"]
    png = base64.b64decode(shot)
    if arguments.screenshot:
        with open(arguments.screenshot, "wb") as out:
            out.write(png)
    width, height, rows = decode_png(png)
    if (width, height) != (WINDOW_WIDTH, WINDOW_HEIGHT):
        fail("the screenshot is %dx%d" % (width, height))
    # The frame fills the window's height: 1.5 window pixels to a frame pixel, centred.
    scale = WINDOW_HEIGHT / FRAME_HEIGHT
    left = (WINDOW_WIDTH - FRAME_WIDTH * scale) / 2

    def pixel(x, y):
        return tuple(rows[y][3 * x:3 * x + 3])

    def window_box(x0, y0, x1, y1, margin):
        return (int(left + x0 * scale) + margin, int(y0 * scale) + margin,
                int(left + x1 * scale) - margin, int(y1 * scale) - margin)

    # The square, frame pixels 192..447 by 112..367: lit nearly everywhere.
    x0, y0, x1, y1 = window_box(192, 112, 448, 368, 4)
    square = [pixel(x, y) for y in range(y0, y1, 3) for x in range(x0, x1, 3)]
    lit = sum(1 for p in square if max(p) > 40)
    if lit < 0.9 * len(square):
        fail("only %d of %d sampled pixels of the square are lit" % (lit, len(square)))
    # Everything outside the square is black but for the light's single point, which
    # scaling spreads over a few pixels; the bars left and right of the frame are black
    # but for the full-screen button in the top right corner.
    sx0, sy0, sx1, sy1 = window_box(192, 112, 448, 368, -3)
    surround = [pixel(x, y) for y in range(height) for x in range(width)
                if not (sx0 <= x < sx1 and sy0 <= y < sy1) and not (x >= width - 160 and y < 60)]
    bright = sum(1 for p in surround if max(p) > 8)
    if bright > 16:
        fail("%d pixels around the square are not black" % bright)
    print("screenshot: %d of %d square samples lit, %d of %d surround pixels not black"
          % (lit, len(square), bright, len(surround)))


def check_click(chromium, arguments):
    wait_for_frame(chromium, 10)
    # The button asks for full screen, which headless Chromium may refuse; either way
    # the program goes on.
    box = chromium.evaluate("(function () { var r = document.getElementById('fullscreen')"
                            ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    chromium.click(box[0], box[1])
    before = chromium.evaluate("window.quillmereWatch.frames.length")
    wait_for_frame(chromium, before + 10)
    if chromium.evaluate("document.documentElement.dataset.ended !== undefined"):
        fail("the full-screen button ended the program")
    chromium.click(WINDOW_WIDTH / 2, WINDOW_HEIGHT / 2)
    status = chromium.wait_for(ENDED_STATUS, timeout=30, what="the program's end")
    if status != "0":
        fail("the program ended with status %s" % status)
    said = chromium.evaluate("document.getElementById('report').textContent")
    offers = chromium.evaluate("!document.getElementById('restart').hidden"
                               " && !document.getElementById('status').hidden")
    canvas_hidden = chromium.evaluate("document.getElementById('frame').hidden")
    if said != "The demonstration has ended." or not offers or not canvas_hidden:
        fail("after the click the page says %r, offers a restart: %s, hides the frame: %s"
             % (said, offers, canvas_hidden))
    # Starting again loads the page anew, and the program runs from the start.
    box = chromium.evaluate("(function () { var r = document.getElementById('restart')"
                            ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    chromium.evaluate("window.endedPage = true")
    chromium.click(box[0], box[1])
    chromium.wait_for("!window.endedPage && window.quillmereWatch && window.quillmereWatch.frames.length >= 10",
                      timeout=120, what="frame 10 after starting again")
    if chromium.evaluate(ENDED_STATUS):
        fail("after starting again the page says the program has ended")
    print("click: the page says %r, and starting again runs the program anew" % said)


def check_missing(chromium, arguments):
    status = chromium.wait_for(ENDED_STATUS, timeout=60, what="the program's end")
    said = chromium.evaluate("document.getElementById('report').textContent")
    frames = chromium.evaluate("window.quillmereWatch.frames.length")
    if status != "1":
        fail("the program ended with status %s" % status)
    expected = r"^quillmere: set-up failed: /quillmere/heightmap\.bmp: 0x88760B59 \(D3DXERR_INVALIDDATA\)(: [^\n]+)?$"
    if not re.match(expected, said) or frames != 0:
        fail("the page says %r after %d frames" % (said, frames))
    print("missing: the page says %r and drew no frame" % said)


# Each failed request: how the server fails heightmap.bmp, the cause the page must give,
# and the most seconds from the page's load to its line.
FETCH_FAILURES = (
    ("error", r"the server answered 500 Internal Server Error", 8),
    ("cut", r"its body was cut off( at 102 of 4096 bytes| \(.+\))", 8),
    ("silent", r"no answer within 10 s", 14),
)


def check_fetch(chromium, arguments):
    """Its own pages, one per failure: `chromium` is the page opened for the first."""
    for index, (fault, cause, most_seconds) in enumerate(FETCH_FAILURES):
        if index > 0:
            chromium, server = open_page(arguments.page, {"heightmap.bmp": fault})
        started = time.monotonic()
        try:
            status = chromium.wait_for(ENDED_STATUS, timeout=30, what="the page's end (%s)" % fault)
            seconds = time.monotonic() - started
            said = chromium.evaluate("document.getElementById('report').textContent")
            frames = chromium.evaluate("window.quillmereWatch.frames.length")
        finally:
            if index > 0:
                chromium.close()
                server.close()
        expected = r"^quillmere: heightmap\.bmp could not be fetched: %s$" % cause
        if status != "1" or not re.match(expected, said) or frames != 0:
            fail("%s: status %s, the page says %r after %d frames" % (fault, status, said, frames))
        if seconds > most_seconds:
            fail("%s: the page said it after %.1f s, expected within %d s" % (fault, seconds, most_seconds))
        print("fetch, %s: after %.1f s the page says %r" % (fault, seconds, said))


CASES = {"frames": check_frames, "screenshot": check_screenshot, "click": check_click, "missing": check_missing,
         "fetch": check_fetch}


def main():
    # --help prints the opening lines above: what the test checks and how it is called.
    parser = argparse.ArgumentParser(description=__doc__.rsplit("Usage:", 1)[0].strip(),
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True)
    parser.add_argument("--capture", required=True)
    parser.add_argument("--screenshot")
    parser.add_argument("case", choices=sorted(CASES))
    arguments = parser.parse_args()
    missing = None
    if not os.path.isfile(os.path.join(arguments.page, "quillmere.wasm")):
        missing = ("no web page built in %s: the build was configured without Emscripten (emcmake)"
                   " or with the sanitizers" % arguments.page)
    elif find_chromium() is None:
        missing = "Chromium is missing (scripts/install-dependencies.sh test installs it)"
    if missing:
        if os.environ.get("QUILLMERE_BROWSER_TESTS_REQUIRED") == "1":
            fail(missing)
        print("SKIPPED: " + missing)
        return SKIPPED

    served = arguments.page
    scratch = None
    if arguments.case == "missing":
        scratch = tempfile.mkdtemp(prefix="quillmere-page-")
        for name in os.listdir(arguments.page):
            if name != "heightmap.bmp":
                shutil.copy(os.path.join(arguments.page, name), scratch)
        served = scratch
    chromium, server = open_page(served, {"heightmap.bmp": FETCH_FAILURES[0][0]} if arguments.case == "fetch" else None)
    try:
        CASES[arguments.case](chromium, arguments)
        if arguments.case == "frames":
            report_timing(chromium)
        errors = chromium.page_errors()
        if errors:
            fail("the page threw: %s" % errors)
        # The page asks only for what the build puts beside it; where the height picture
        # is left out or made to fail, that picture is the one refusal.
        allowed = {"/heightmap.bmp"} if arguments.case in ("missing", "fetch") else set()
        refused = [path for path in server.refused_paths() if path not in allowed]
        if refused:
            fail("the server refused %s" % refused)
    except BrowserError as error:
        fail(str(error))
    finally:
        chromium.close()
        server.close()
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
