#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A local web of 8 hosts, each 50 ms away: about 1000 real pages (the HTML manual of Debian's
# mma package, its own links taken out) spread over 127.0.0.2 to 127.0.0.9, page i on
# host i mod 8 and linking to pages i+1 to i+8 on the next hosts, as a web ring does, so
# that consecutive stock heads sit on different origins; every 32nd page links a song of its
# own beside it, on 127.0.0.2: a real MIDI file of openttd-openmsx, then of
# planetblupi-music-midi and mma's examples. One nginx on 127.0.0.1 serves the hosts,
# one bench/delay_proxy.py per address (25 ms each way) puts them 50 ms away.
# Crawls it from the same start URL with tunehound-cli (default connections), with
# tunehound-cli --connections 1, with wget -r -H -D (sequential) and with
# wget2 -r --max-threads=8 (parallel); every crawl unlimited in depth and in pages.
# Prints each wall time, the ratios, whether the two tunehound runs gave the same console
# output, files and catalogue, whether tunehound and wget2 reached the same pages, the
# share of pages the default run took from responses fetched ahead, the requests and new
# connections of each crawl (from nginx's log), and the transfers each had in flight on
# average while pages remained: each request's time at nginx widened by the proxies' 25 ms
# each way, summed over the span from the first request's start to the last page's end. Where they idle: the seconds of that span each
# crawl had at most 4 transfers in flight, and for the default run the songs awaited at
# their turn, the seconds the search waited for them and the transfers in flight meanwhile.
# Usage: bench/multihost_latency.sh [path/to/tunehound-cli]   (default: build/tunehound-cli)
# PAGES (default 1000) sets the size of the web, MANUAL (default /usr/share/doc/mma/html)
# the tree of HTML pages it is made of, SONG_EVERY (default 32) how many pages apart the
# songs are linked.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build/tunehound-cli}")
pages=${PAGES:-1000}
manual=${MANUAL:-/usr/share/doc/mma/html}
song_every=${SONG_EVERY:-32}
songs=(/usr/share/games/openttd/baseset/openmsx /usr/share/planetblupi/music /usr/share/doc/mma/examples)
hosts=(127.0.0.2 127.0.0.3 127.0.0.4 127.0.0.5 127.0.0.6 127.0.0.7 127.0.0.8 127.0.0.9)
[[ -x "$cli" ]] || { echo "multihost_latency: $cli not built" >&2; exit 1; }
for tool in nginx wget wget2 python3; do
  command -v "$tool" >/dev/null || { echo "multihost_latency: $tool is needed (scripts/setup --bench)" >&2; exit 1; }
done
for tree in "$manual" "${songs[@]}"; do
  [[ -d "$tree" ]] || { echo "multihost_latency: $tree is needed (scripts/setup --bench)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A port free on every address, for the proxies, chosen at random.
proxy_port=$(python3 - "${hosts[@]}" <<'PY'
import random, socket, sys
while True:
    port = random.randint(20000, 60000)
    try:
        for address in sys.argv[1:]:
            s = socket.socket(); s.bind((address, port)); s.close()
        print(port); break
    except OSError:
        pass
PY
)

python3 - "$work/site" "$manual" "$(IFS=:; echo "${songs[*]}")" "$pages" "$song_every" "$proxy_port" "${hosts[@]}" <<'PY'
import os, re, sys
site, manual, songs, pages, song_every, port, hosts = (sys.argv[1], sys.argv[2], sys.argv[3].split(":"),
                                                        int(sys.argv[4]), int(sys.argv[5]), sys.argv[6], sys.argv[7:])
files = sorted(os.path.join(d, f) for d, _, fs in os.walk(manual) for f in fs if f.endswith(".html"))
midis = [m for tree in songs for m in sorted(os.path.join(d, f) for d, _, fs in os.walk(tree) for f in fs if f.endswith(".mid"))]
if len(files) < pages:
    sys.exit(f"multihost_latency: the manual has only {len(files)} pages")
links = re.compile(rb'\s(href|src)\s*=\s*("[^"]*"|\'[^\']*\'|[^\s>]+)', re.I)
for k in range(len(hosts)):
    os.makedirs(os.path.join(site, f"h{k}"), exist_ok=True)
def url(i):
    return f"http://{hosts[i % len(hosts)]}:{port}/p{i}.html"
for i in range(pages):
    with open(files[i], "rb") as f:
        body = links.sub(b"", f.read())
    ring = "".join(f'<a href="{url(j)}">page {j}</a>\n' for j in range(i + 1, min(i + 9, pages)))
    if i % song_every == 0:
        song = i // song_every
        midi = midis[song % len(midis)]
        ring += f'<a href="s{song}.mid">{os.path.basename(midi)}</a>\n'
        os.symlink(midi, os.path.join(site, f"h{i % len(hosts)}", f"s{song}.mid"))
    with open(os.path.join(site, f"h{i % len(hosts)}", f"p{i}.html"), "wb") as f:
        f.write(body + ring.encode())
PY

# One nginx, one port per host; its defaults for kept connections (keepalive_requests 1000,
# keepalive_timeout 75s) stay.
backend_ports=()
servers=""
for k in "${!hosts[@]}"; do
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  backend_ports+=("$port")
  servers="$servers  server { listen 127.0.0.1:$port; root $work/site/h$k; }
"
done
chmod -R a+rX "$work"
log=$work/access.log
cat > "$work/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 256; }
http {
  types { text/html html; audio/midi mid; }
  log_format requests '\$msec \$server_port \$request_uri \$status \$connection \$connection_requests \$request_time';
  access_log $log requests;
  client_body_temp_path $work/client-body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
$servers}
EOF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
pids+=($!)
for k in "${!hosts[@]}"; do
  python3 "$root/bench/delay_proxy.py" "$proxy_port" "${backend_ports[$k]}" 0.025 "${hosts[$k]}" &
  pids+=($!)
done
for host in "${hosts[@]}"; do
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/$host/$proxy_port") 2>/dev/null && break
    sleep 0.05
  done
done
sleep 0.5
start_url="http://${hosts[0]}:$proxy_port/p0.html"
domains=$(IFS=,; echo "${hosts[*]}")

# Seconds the command takes in a fresh directory; its output (stdout, each line stamped
# with the time it came) next to the directory.
timed() {
  local directory=$1
  shift
  mkdir -p "$directory"
  : > "$log"
  local start end
  start=$(date +%s.%N)
  (cd "$directory" && "$@" 2> "$directory.err" |
    python3 -u -c 'import sys, time
for line in sys.stdin: sys.stdout.write(f"{time.time():.6f} {line}")' > "$directory.out")
  end=$(date +%s.%N)
  sleep 0.3
  cp "$log" "$directory.log"
  python3 -c "print(f'{$end - $start:.2f}')"
}

eight=$(timed "$work/eight" "$cli" search "$start_url")
one=$(timed "$work/one" "$cli" search --connections 1 "$start_url")
wget_time=$(timed "$work/wget" wget --no-config --no-proxy -q -r -l inf -H -D "$domains" "$start_url")
wget2_time=$(timed "$work/wget2" wget2 --no-config --no-proxy -q -r --level=0 -H -D "$domains" --max-threads=8 "$start_url")

same=yes
# The summary line's seconds differ.
cmp -s <(cut -d' ' -f2- "$work/eight.out" | grep -v '^summary: ') <(cut -d' ' -f2- "$work/one.out" | grep -v '^summary: ') ||
  same="no (console output differs)"
diff -r "$work/eight" "$work/one" > /dev/null || same="no (files differ)"

python3 - "$work" "$eight" "$one" "$wget_time" "$wget2_time" "$same" "$pages" "$manual" <<'PY'
import re, sys
work, eight, one, wget, wget2, same, pages, manual = (sys.argv[1], *map(float, sys.argv[2:6]), sys.argv[6],
                                                      int(sys.argv[7]), sys.argv[8])

def log(name):
    return [line.split() for line in open(f"{work}/{name}.log")]

def counts(name):
    entries = log(name)
    return len(entries), sum(1 for e in entries if e[5] == "1")

def spans_of(name):
    spans = [(float(e[0]) - float(e[6]) - 0.025, float(e[0]) + 0.025, e[2].endswith(".html")) for e in log(name)]
    return spans, min(s for s, _, _ in spans), max(e for _, e, page in spans if page)

def in_flight(name):
    spans, start, end = spans_of(name)
    return sum(min(e, end) - s for s, e, _ in spans if s < end) / (end - start)

# The transfers in flight from moment to moment until the last page's end: (from, to, count).
def timeline(name):
    spans, start, end = spans_of(name)
    changes = sorted([(s, 1) for s, _, _ in spans] + [(e, -1) for _, e, _ in spans])
    steps, count, last = [], 0, start
    for moment, change in changes:
        if moment > last and last < end:
            steps.append((last, min(moment, end), count))
        count, last = count + change, moment
    return steps

def seconds_at_most(name, most):
    return sum(to - since for since, to, count in timeline(name) if count <= most)

# The songs the default run awaited at their turn: from the console's "…の読み込み中です。"
# of a song to that of the next page, with the transfers in flight meanwhile.
def song_waits():
    lines = [line.split(" ", 1) for line in open(f"{work}/eight.out")]
    waits = []
    for i, (stamp, text) in enumerate(lines):
        if re.match(r"status: \S+\.midの読み込み中です。", text):
            later = (float(s) for s, t in lines[i + 1:] if re.match(r"status: \S+\.htmlの読み込み中です。", t))
            waits.append((float(stamp), next(later, float(stamp))))
    steps = timeline("eight")
    busy = sum(max(0.0, min(to, b) - max(since, a)) * count for a, b in waits for since, to, count in steps)
    waited = sum(b - a for a, b in waits)
    return len(waits), waited, busy / waited if waited else 0.0

# A page was taken from a response fetched ahead when its request had reached nginx before
# the search showed that it was reading it.
served = {}
for e in log("eight"):
    served.setdefault(e[2], float(e[0]) - float(e[6]))
taken = ahead = 0
for line in open(f"{work}/eight.out"):
    stamp, text = line.split(" ", 1)
    m = re.match(r"status: http://[0-9.]+:\d+(/p\d+\.html)の読み込み中です。", text)
    if m:
        taken += 1
        ahead += served.get(m.group(1), float("inf")) < float(stamp)
print(f"multihost_latency: {pages} pages of {manual} on 8 loopback hosts, each 50 ms away")
for label, seconds, name in (("tunehound (8 connections)", eight, "eight"), ("tunehound --connections 1", one, "one"),
                              ("wget -r -H -D", wget, "wget"), ("wget2 -r --max-threads=8", wget2, "wget2")):
    requests, connections = counts(name)
    print(f"  {label:28s} {seconds:7.2f} s  {requests} requests, {connections} new connections, "
          f"{in_flight(name):.2f} in flight on average, at most 4 for {seconds_at_most(name, 4):.2f} s")
print(f"  ratio to --connections 1: {eight / one:.3f}; to wget: {eight / wget:.3f}; to wget2: {eight / wget2:.3f}")
print(f"  same console output, files and catalogue as --connections 1: {same}")
def pages_reached(name):
    return {(e[1], e[2]) for e in log(name) if e[2].endswith(".html")}
print(f"  pages reached: {len(pages_reached('eight'))} by tunehound, {len(pages_reached('wget2'))} by wget2, "
      f"the same: {'yes' if pages_reached('eight') == pages_reached('wget2') else 'no'}")
print(f"  pages taken from responses fetched ahead: {ahead} of {taken} ({100 * ahead / max(taken, 1):.1f}%)")
songs, waited, busy = song_waits()
print(f"  songs awaited at their turn: {songs}, {waited:.2f} s in all, {busy:.2f} transfers in flight meanwhile")
PY
