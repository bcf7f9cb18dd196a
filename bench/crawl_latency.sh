#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Crawls the generated 1000-page site of local_site.sh, served by nginx on 127.0.0.1, with
# `tunehound-cli search`, then fetches exactly the URLs that crawl requested, in the same
# order, with `wget -i`; once straight to nginx and once through delay_proxy.py (25 ms each
# way: a 50 ms round trip, a new connection one more). Then the same straight to nginx over
# real pages, the HTML manual of Debian's mma package (installed by scripts/setup --bench),
# where the cost of reading each page's links shows. Prints the wall times, the ratio
# tunehound/wget, and the requests and TCP connections of each, counted from nginx's log (a
# connection's first request is number 1 on it).
# Usage: bench/crawl_latency.sh [path/to/tunehound-cli]   (default: build/tunehound-cli)
# RUNS (default 3), DELAYED_RUNS (default 1) and MANUAL_RUNS (default 3) set how often each
# pair runs; the medians are shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/tunehound-cli}
runs=${RUNS:-3}
delayed_runs=${DELAYED_RUNS:-1}
manual_runs=${MANUAL_RUNS:-3}
manual=/usr/share/doc/mma/html
[[ -x "$cli" ]] || { echo "crawl_latency: $cli not built" >&2; exit 1; }
for tool in nginx wget python3; do
  command -v "$tool" >/dev/null || { echo "crawl_latency: $tool is needed" >&2; exit 1; }
done
[[ -f "$manual/mma.html" ]] || { echo "crawl_latency: $manual is needed (scripts/setup --bench)" >&2; exit 1; }

source "$root/bench/local_site.sh"
work=$(mktemp -d)
proxy_pid=
cleanup() {
  [[ -n "$proxy_pid" ]] && kill "$proxy_pid" 2>/dev/null || true
  stop_local_site
  rm -rf "$work"
}
trap cleanup EXIT

make_local_site "$work/site"
serve_local_site "$work/site" "$work"
nginx_port=${site_url##*:}
log=$site_log

proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$root/bench/delay_proxy.py" "$proxy_port" "$nginx_port" 0.025 &
proxy_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$proxy_port") 2>/dev/null && break
  sleep 0.05
done

# Seconds that the command takes, run in directory (made afresh).
timed() {
  local directory=$1
  shift
  rm -rf "$directory"
  mkdir -p "$directory"
  local start end
  start=$(date +%s.%N)
  (cd "$directory" && "$@" > "$directory.out" 2>&1)
  end=$(date +%s.%N)
  python3 -c "print(f'{$end - $start:.3f}')"
}

# The log's lines since it was last emptied, then empties it; nginx writes a line once the
# response has gone out, so a moment is left for the last one.
take_log() {
  sleep 0.3
  cp "$log" "$1"
  : > "$log"
}

# One pair: tunehound's crawl through port from start (a path), then wget over the URLs it
# requested. Prints: tunehound seconds, wget seconds, and requests and new connections of each.
run_pair() {
  local port=$1 name=$2 start=$3
  : > "$log"
  local crawl fetch
  crawl=$(timed "$work/$name-tunehound" "$cli" search "http://127.0.0.1:$port$start")
  take_log "$work/$name-tunehound.log"
  awk -v base="http://127.0.0.1:$port" '{ print base $2 }' "$work/$name-tunehound.log" \
    > "$work/$name-urls.txt"
  fetch=$(timed "$work/$name-wget" wget --no-config --no-proxy -q -i "$work/$name-urls.txt")
  take_log "$work/$name-wget.log"
  local requests=""
  for side in tunehound wget; do
    requests="$requests $(wc -l < "$work/$name-$side.log")"
    requests="$requests $(awk '$5 == 1' "$work/$name-$side.log" | wc -l)"
  done
  if ! cmp -s <(awk '{ print $2 }' "$work/$name-tunehound.log") \
              <(awk '{ print $2 }' "$work/$name-wget.log"); then
    echo "crawl_latency: wget did not request the crawl's URLs in order" >&2
    exit 1
  fi
  echo "$crawl $fetch$requests"
}

report() {
  python3 - "$@" <<'PY'
import statistics, sys
label, pairs = sys.argv[1], [line.split() for line in sys.argv[2:]]
crawl = statistics.median(float(p[0]) for p in pairs)
fetch = statistics.median(float(p[1]) for p in pairs)
requests, connections, wget_requests, wget_connections = (int(v) for v in pairs[0][2:6])
print(f"{label}: tunehound {crawl:.2f} s, wget {fetch:.2f} s, ratio {crawl / fetch:.3f}; "
      f"requests {requests} / {wget_requests}, TCP connections {connections} / {wget_connections}, "
      f"{100 * connections / requests:.2f} / {100 * wget_connections / wget_requests:.2f} "
      f"per 100 requests (tunehound / wget, median of {len(pairs)})")
PY
}

loopback=()
for _ in $(seq "$runs"); do
  loopback+=("$(run_pair "$nginx_port" loopback /p0.html)")
done
delayed=()
for _ in $(seq "$delayed_runs"); do
  delayed+=("$(run_pair "$proxy_port" delayed /p0.html)")
done

kill "$proxy_pid" 2>/dev/null || true
proxy_pid=
stop_local_site
cp -r "$manual" "$work/manual"
serve_local_site "$work/manual" "$work"
log=$site_log
pages=()
for _ in $(seq "$manual_runs"); do
  pages+=("$(run_pair "${site_url##*:}" manual /mma.html)")
done

echo "crawl_latency: the 1000-page site by nginx on 127.0.0.1; wget -i over the crawl's URLs"
if [[ ${#loopback[@]} -gt 0 ]]; then report "loopback" "${loopback[@]}"; fi
if [[ ${#delayed[@]} -gt 0 ]]; then report "50 ms round trip" "${delayed[@]}"; fi
if [[ ${#pages[@]} -gt 0 ]]; then report "loopback, mma's manual" "${pages[@]}"; fi
