#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures how long hostile servers on 127.0.0.1 can hold `tunehound-cli search` on one URL
# (silent, trickling the headers or the body, a slow chain of redirects), and how soon the
# first Ctrl-C ends a search waiting on a silent or a trickling server: the time from the
# SIGINT to the "停止しました。" line. The holds of the page's GET alone (--no-robots) and of
# the first URL of an origin, whose robots.txt is asked for first under the same limits,
# run side by side and take about four minutes.
# Usage: bench/hostile_servers.sh [path/to/tunehound-cli]   (default: build/tunehound-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/tunehound-cli}
[[ -x "$cli" ]] || { echo "hostile_servers: $cli not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$cli" "$work" <<'PY'
import os, signal, socket, statistics, subprocess, sys, threading, time

cli, work = sys.argv[1], sys.argv[2]
STOPS = 5


def response(body_length, padding=0):
    return (f"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: {body_length}\r\n"
            f"X-Padding: {'p' * padding}\r\n\r\n").encode() + b"x" * body_length


def redirect(padding):
    return (f"HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n"
            f"X-Padding: {'p' * padding}\r\n\r\n").encode()


# name: (bytes, sent at once, then so many bytes, every so many seconds); chunk 0 is silence
HEADERS = len(response(100000)) - 100000
HOSTILE = {
    "silent": (response(100000), 0, 0, 1),
    "headers at 3 bytes/s": (response(100, padding=100000), 0, 1, 1 / 3),
    "body at 3 bytes/s": (response(100000), HEADERS, 1, 1 / 3),
    "body at 40 bytes/s": (response(100000), HEADERS, 4, 0.1),
    "redirects, 48 s each": (redirect(1850), 0, 4, 0.1),
}


class Hostile(threading.Thread):
    def __init__(self, reply, burst, chunk, interval):
        super().__init__(daemon=True)
        self.reply, self.burst, self.chunk, self.interval = reply, burst, chunk, interval
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.start()

    def run(self):
        while True:
            connection, _ = self.listener.accept()
            threading.Thread(target=self.serve, args=(connection,), daemon=True).start()

    def serve(self, connection):
        try:
            request = b""
            while b"\r\n\r\n" not in request:
                data = connection.recv(4096)
                if not data:
                    return
                request += data
            connection.sendall(self.reply[:self.burst])
            sent = self.burst
            while sent < len(self.reply):
                if self.chunk == 0:
                    time.sleep(3600)
                time.sleep(self.interval)
                connection.sendall(self.reply[sent:sent + self.chunk])
                sent += self.chunk
        except OSError:
            pass
        finally:
            connection.close()


def start_search(port, name, *later, robots=False):
    directory = os.path.join(work, (name + (" robots" if robots else "")).replace(" ", "_").replace("/", "_"))
    os.makedirs(directory, exist_ok=True)
    urls = [f"http://127.0.0.1:{port}/page.html"] + [f"http://127.0.0.1:{port}{p}" for p in later]
    options = [] if robots else ["--no-robots"]
    return subprocess.Popen([cli, "search"] + options + urls, cwd=directory,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)


def holds():
    running = []
    for name, (reply, burst, chunk, interval) in HOSTILE.items():
        for robots in (False, True):
            server = Hostile(reply, burst, chunk, interval)
            running.append((name, robots, time.monotonic(), start_search(server.port, name, robots=robots)))
    # Each search is waited for on a thread of its own, so that its end is taken when it comes.
    ended = {}
    def wait(entry):
        output = entry[3].communicate()[0].decode()
        ended[id(entry)] = (time.monotonic(), output)
    waiters = [threading.Thread(target=wait, args=(entry,)) for entry in running]
    for waiter in waiters:
        waiter.start()
    for waiter in waiters:
        waiter.join()
    for entry in running:
        name, robots, start, _ = entry
        end, output = ended[id(entry)]
        last = [line for line in output.splitlines() if "page.html" in line][-1]
        what = "robots.txt, then the page" if robots else "the page alone"
        print(f"hold: {name}, {what}: {end - start:.1f} s, then {last.split('page.html', 1)[1]}")


def stop_latency(name):
    reply, burst, chunk, interval = HOSTILE[name]
    server = Hostile(reply, burst, chunk, interval)
    latencies = []
    for _ in range(STOPS):
        # A second URL waits, so that the search ends as stopped, not as done.
        process = start_search(server.port, name, "/later.html")
        for _ in range(3):
            process.stdout.readline()   # two stock counts and the status of the GET in hand
        time.sleep(1)
        start = time.monotonic()
        process.send_signal(signal.SIGINT)
        for line in process.stdout:
            if "停止しました。" in line.decode():
                latencies.append(time.monotonic() - start)
                break
        process.wait()
    print(f"stop: {name}: SIGINT to 停止しました。 median {statistics.median(latencies) * 1000:.1f} ms, "
          f"longest {max(latencies) * 1000:.1f} ms over {STOPS} stops")


stop_latency("silent")
stop_latency("body at 3 bytes/s")
holds()
PY
