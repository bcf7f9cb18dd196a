#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Crawls the local site with tunehound-cli and with the Tunehound window, the window driven
under an X server with xdotool as a user would, and watches the window from outside only.

The console's time runs from its start to its exit. The window's runs from the click on
探索開始/終了 (the moment xdotool sent the button's release) to the moment its status line
shows its final text, which is found afterwards: once the server's request log holds as many
requests as the console made, the status line's pixels are read back from the X server
every millisecond or so, with the program's threads in /proc, until the search thread has
ended and the line has not changed for SETTLE seconds; the first sample of that last state
is the end. A stop round clicks the button again once STOP_AFTER requests were served and
times the status line's change to 停止しました。 the same way.

usage: window_driver.py WINDOW CLI SITE_URL REQUEST_LOG WORK_DIR   (DISPLAY names the server)
"""
import ctypes
import os
import statistics
import subprocess
import sys
import time

ROUNDS = 7
STOP_ROUNDS = 3
TIME_LIMIT = 150.0      # seconds a window crawl may take before it is cut short
STOP_AFTER = 300        # requests served before the stop click of the stop rounds
SETTLE = 0.3            # seconds of unchanged status line that mark its final state
TITLE = "Tunehound Ver 1.1"

# The dialog's template size and controls in dialog units: x, y, width, height.
TEMPLATE = (494, 323)
URL_EDIT = (5, 237, 160, 15)
ADD_URL = (170, 237, 60, 15)
START_SEARCH = (5, 257, 225, 15)
QUIT = (210, 277, 80, 20)
STATUS = (80, 212, 390, 12)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Reads rectangles of the X server's root window, as a screenshot does."""

    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            sys.exit("window_driver: cannot open the X display")
        self.root = x.XDefaultRootWindow(self.display)

    def grab(self, rect):
        left, top, width, height = rect
        image = self.x.XGetImage(self.display, self.root, left, top, width, height,
                                 0xFFFFFFFF, 2)   # all planes, ZPixmap
        pixels = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
        self.x.XDestroyImage(image)
        return pixels


class RequestLog:
    """Counts the lines the server appends to its request log."""

    def __init__(self, path):
        self.file = open(path, "rb")
        self.file.seek(0, os.SEEK_END)
        self.count = 0

    def poll(self):
        self.count += self.file.read().count(b"\n")
        return self.count


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True,
                          text=True, timeout=30).stdout


def catalogued(directory):
    try:
        with open(os.path.join(directory, "DownloadList.txt"), "rb") as catalogue:
            return catalogue.read().count(b"\n")
    except FileNotFoundError:
        return 0


def engine_threads(pid):
    """The program's own threads: those that carry its name, unlike Qt's named helpers."""
    try:
        with open(f"/proc/{pid}/comm") as comm:
            name = comm.read()
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return set()
    found = set()
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                if comm.read() == name:
                    found.add(task)
        except (FileNotFoundError, ProcessLookupError):
            pass   # ended since the listing
    return found


class Window:
    """One run of the window in a fresh directory, found on screen by its title."""

    def __init__(self, program, directory):
        self.directory = directory
        os.makedirs(directory)
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb")
        self.output = open(os.path.join(directory, "window-output.txt"), "wb")
        self.process = subprocess.Popen([program], cwd=directory, env=environment,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        self.id = xdotool("search", "--sync", "--onlyvisible", "--name", f"^{TITLE}( — .*)?$").split()[0]
        geometry = dict(line.split("=") for line in
                        xdotool("getwindowgeometry", "--shell", self.id).split())
        self.origin = (int(geometry["X"]), int(geometry["Y"]))
        self.scale = (int(geometry["WIDTH"]) / TEMPLATE[0], int(geometry["HEIGHT"]) / TEMPLATE[1])

    def pixels(self, control, inset=0):
        x, y, width, height = control
        left = self.origin[0] + round(x * self.scale[0]) + inset
        top = self.origin[1] + round(y * self.scale[1]) + inset
        return (left, top, round(width * self.scale[0]) - 2 * inset,
                round(height * self.scale[1]) - 2 * inset)

    def click(self, control):
        """Presses and releases the mouse button on control. Returns when the release, the
        moment a button acts on, was sent: xdotool sends it as the last thing before it
        ends, after its own start-up (5 to 40 ms)."""
        left, top, width, height = self.pixels(control)
        xdotool("mousemove", str(left + width // 2), str(top + height // 2), "mousedown", "1")
        xdotool("mouseup", "1")
        return time.monotonic()

    def add_url(self, url):
        self.click(URL_EDIT)
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "1", url)
        self.click(ADD_URL)

    def quit(self):
        """Quit by the button; a window that is still searching refuses and is killed."""
        self.click(QUIT)
        try:
            self.process.wait(timeout=10)
            quit_by_button = True
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            quit_by_button = False
        self.output.close()
        return quit_by_button


def watch_search(window, screen, log, stop_after=None, goal=None):
    """Clicks Start Search and follows the request log until the crawl has served goal
    requests, or until the stop click given once stop_after were served. From then on it
    samples the status line and the program's threads until the search thread has ended
    and the line has stayed unchanged for SETTLE seconds; sampling only then keeps the
    observer off the processors while the crawl runs. Returns the seconds from the click
    (the stop click when stop_after is given) to the first sample of the line's final
    state, and the requests served; None for the seconds when the time limit cut the
    crawl short."""
    status = window.pixels(STATUS, inset=3)
    before = engine_threads(window.process.pid)
    samples = []
    stopped_at = None
    ended_at = None
    started = window.click(START_SEARCH)
    while True:
        if time.monotonic() - started > TIME_LIMIT:
            return None, log.poll()
        requests = log.poll()
        if stop_after is not None and stopped_at is None and requests >= stop_after:
            stopped_at = window.click(START_SEARCH)
        if stopped_at is None and (goal is None or requests < goal):
            time.sleep(0.001)
            continue
        running = engine_threads(window.process.pid) - before
        pixels = screen.grab(status)
        sampled_at = time.monotonic()
        samples.append((sampled_at, pixels))
        if ended_at is None and not running:
            ended_at = sampled_at
        if ended_at is not None and sampled_at - ended_at >= SETTLE:
            break
        time.sleep(0.001)
    final = samples[-1][1]
    settled_from = samples[-1][0]
    for sampled_at, pixels in reversed(samples):
        if pixels != final:
            break
        settled_from = sampled_at
    return settled_from - (stopped_at if stop_after is not None else started), log.poll()


def console_round(cli, url, directory, log):
    os.makedirs(directory)
    with open(os.path.join(directory, "output.txt"), "wb") as output:
        started = time.monotonic()
        subprocess.run([cli, "search", url], cwd=directory, stdout=output, check=True)
        seconds = time.monotonic() - started
    return seconds, log.poll(), catalogued(directory)


def summary(figures):
    return f"median {statistics.median(figures):.3f} s ({' '.join(f'{f:.3f}' for f in figures)})"


def window_round(program, url, directory, screen, log, goal):
    """Returns the seconds the crawl took, or None when the time limit cut it short, and
    the figure to report: those seconds, or the whole crawl's estimated from the part done."""
    window = Window(program, directory)
    window.add_url(url)
    seconds, served = watch_search(window, screen, log, goal=goal)
    if seconds is None:
        window.process.kill()
        window.process.wait()
        estimate = TIME_LIMIT * goal / max(served, 1)
        print(f"window: cut short after {TIME_LIMIT:.0f} s at {served} of {goal} requests; "
              f"the whole crawl would take about {estimate:.0f} s")
        return None, estimate
    found = catalogued(directory)
    if not window.quit() or served != goal or found != 200:
        sys.exit(f"window_driver: {directory}: {served} of {goal} requests, {found} catalogued, "
                 "or it refused to quit")
    return seconds, seconds


def stop_round(program, url, directory, screen, log, goal):
    window = Window(program, directory)
    window.add_url(url)
    seconds, served = watch_search(window, screen, log, stop_after=STOP_AFTER)
    if seconds is None or served >= goal or not window.quit():
        sys.exit(f"window_driver: {directory}: the click did not stop the crawl "
                 f"({served} of {goal} requests)")
    print(f"stop: clicked at {STOP_AFTER} requests, the crawl ended at {served}")
    return seconds


def main():
    program, cli, site_url, request_log, work = sys.argv[1:6]
    url = site_url + "/p0.html"
    screen = Screen()

    # Console and window rounds alternate, a console round on either side of each window
    # round, and each window round is set against the mean of the two beside it: the ratio
    # is the median of those, so that the machine's load, which others share and which
    # changes from second to second, weighs on both alike.
    console = [console_round(cli, url, f"{work}/console0", RequestLog(request_log))]
    window = []
    for number in range(ROUNDS):
        goal = console[-1][1]
        seconds, figure = window_round(program, url, f"{work}/window{number}", screen,
                                       RequestLog(request_log), goal)
        window.append(figure)
        console.append(console_round(cli, url, f"{work}/console{number + 1}",
                                     RequestLog(request_log)))
        if seconds is None:
            break
    console_seconds = [seconds for seconds, _, _ in console]
    print(f"console: {goal} requests, {console[-1][2]} catalogued, {summary(console_seconds)}")
    if seconds is not None:
        print(f"window: {goal} requests, 200 catalogued, {summary(window)}")
    ratios = [w / ((before + after) / 2)
              for w, before, after in zip(window, console_seconds, console_seconds[1:])]
    print(f"ratio window/console: {statistics.median(ratios):.2f}")

    latencies = [stop_round(program, url, f"{work}/stop{number}", screen,
                            RequestLog(request_log), goal) for number in range(STOP_ROUNDS)]
    print(f"stop: the status line settled {summary(latencies)} after the click")


if __name__ == "__main__":
    main()
