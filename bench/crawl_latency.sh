#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Crawls three sites served by nginx on 127.0.0.1 with `tunehound-cli search` (default
# connections) and with `tunehound-cli search --connections 1`, then fetches exactly the
# URLs the default crawl requested, in the same order, with `wget -i`:
#   site      the generated 1000-page site of local_site.sh
#   mma       the HTML manual of Debian's mma package (installed by scripts/setup --bench)
#   docs      real documentation trees served as they are, their links to other hosts left
#             as written: libstdc++-12-doc's HTML, mma's and csound-doc's manuals (fetched
#             with apt-get download, unpacked into a temporary directory, never installed),
#             from a start page that links the three; --max-passes 1500
# The whole script runs in a network namespace of its own (unshare -n) with only loopback,
# so no request leaves the machine and no name resolves. Then the generated site behind
# bench/delay_proxy.py at a 2 ms round trip (a LAN) and at 50 ms, default connections
# against --connections 1 (and wget -i at 50 ms). Prints the medians of the wall times, the
# ratios, the requests and TCP connections of each (from nginx's log: a connection's first
# request is number 1 on it), and the context switches per page of each tunehound crawl
# (perf stat -e context-switches, the program's threads together).
# Usage: bench/crawl_latency.sh [path/to/tunehound-cli [path/to/other/tunehound-cli]]
#   (default: build/tunehound-cli); a second program is crawled beside the first, with
#   default connections, for its context switches and times.
# RUNS (default 11) sets how often each loopback crawl runs, LAN_RUNS (default 3) and
# DELAYED_RUNS (default 1) the 2 ms and 50 ms ones (0 leaves them out).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build/tunehound-cli}")
other=${2:+$(realpath "$2")}
# The documentation trees, unpacked as the packages hold them, under one root, fetched
# before the namespace shuts the network out.
if [[ -z "${CRAWL_LATENCY_WORK:-}" ]]; then
  work=$(mktemp -d)
  (cd "$work" && apt-get download -q libstdc++-12-doc mma csound-doc >/dev/null 2>&1) ||
    { rm -rf "$work"; echo "crawl_latency: apt-get download libstdc++-12-doc mma csound-doc failed" >&2; exit 1; }
  for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/unpacked"; done
  rm -f "$work"/*.deb
  exec unshare -n env CRAWL_LATENCY_WORK="$work" "$0" "$cli" ${other:+"$other"}
fi
work=$CRAWL_LATENCY_WORK
ip link set lo up
runs=${RUNS:-11}
lan_runs=${LAN_RUNS:-3}
delayed_runs=${DELAYED_RUNS:-1}
manual=/usr/share/doc/mma/html
[[ -x "$cli" ]] || { echo "crawl_latency: $cli not built" >&2; exit 1; }
for tool in nginx wget python3 perf; do
  command -v "$tool" >/dev/null || { echo "crawl_latency: $tool is needed (scripts/setup --bench)" >&2; exit 1; }
done
[[ -f "$manual/mma.html" ]] || { echo "crawl_latency: $manual is needed (scripts/setup --bench)" >&2; exit 1; }

source "$root/bench/local_site.sh"
proxy_pid=
cleanup() {
  [[ -n "$proxy_pid" ]] && kill "$proxy_pid" 2>/dev/null || true
  stop_local_site
  rm -rf "$work"
}
trap cleanup EXIT

docs=$work/unpacked/usr/share/doc
cat > "$docs/index.html" <<'EOF'
<html><body>
<a href="gcc-12-base/libstdc++/index.html">libstdc++</a>
<a href="mma/html/mma.html">mma</a>
<a href="csound-doc/html/index.html">csound</a>
</body></html>
EOF

make_local_site "$work/site"
cp -r "$manual" "$work/manual"

# Seconds the command takes, run in directory (made afresh).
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

# A tunehound crawl under perf stat: "seconds context-switches pages".
crawl() {
  local directory=$1
  shift
  local seconds switches pages
  seconds=$(timed "$directory" perf stat -x, -e context-switches -o "$directory.perf" -- "$@")
  switches=$(awk -F, '/context-switches/ { print $1 }' "$directory.perf")
  pages=$(grep -c '^status: .*の読み込み中です。$' "$directory.out" || true)
  echo "$seconds $switches $pages"
}

# The log's lines since it was last emptied, then empties it; nginx writes a line once the
# response has gone out, so a moment is left for the last one.
take_log() {
  sleep 0.3
  cp "$log" "$1"
  : > "$log"
}

# Requests and new connections in a log.
log_counts() {
  echo "$(wc -l < "$1") $(awk '$5 == 1' "$1" | wc -l)"
}

# One round over a site through port: the default crawl, the crawl with one connection,
# wget over the URLs the first requested, and the other program's crawl when there is one.
# Prints, for each: seconds, then requests and connections, then (tunehound) context
# switches and pages.
run_round() {
  local port=$1 name=$2 start=$3
  shift 3
  local url="http://127.0.0.1:$port$start" default one fetch rest=""
  : > "$log"
  default=$(crawl "$work/$name-default" "$cli" search "$@" "$url")
  take_log "$work/$name-default.log"
  one=$(crawl "$work/$name-one" "$cli" search --connections 1 "$@" "$url")
  take_log "$work/$name-one.log"
  # The summary line's seconds differ.
  if ! cmp -s <(grep -v '^summary: ' "$work/$name-default.out") <(grep -v '^summary: ' "$work/$name-one.out") ||
     ! diff -r "$work/$name-default" "$work/$name-one" > /dev/null; then
    echo "crawl_latency: $name: the default crawl's output differs from --connections 1's" >&2
    exit 1
  fi
  awk -v base="http://127.0.0.1:$port" '{ print base $2 }' "$work/$name-default.log" > "$work/$name-urls.txt"
  fetch=$(timed "$work/$name-wget" wget --no-config --no-proxy -q -i "$work/$name-urls.txt")
  take_log "$work/$name-wget.log"
  if ! cmp -s <(awk '{ print $2 }' "$work/$name-default.log") <(awk '{ print $2 }' "$work/$name-wget.log"); then
    echo "crawl_latency: $name: wget did not request the crawl's URLs in order" >&2
    exit 1
  fi
  if [[ -n "$other" ]]; then
    rest=$(crawl "$work/$name-other" "$other" search "$@" "$url")
    take_log "$work/$name-other.log"
    rest="$rest $(log_counts "$work/$name-other.log")"
  fi
  read -r d_s d_cs d_p <<< "$default"
  read -r o_s o_cs o_p <<< "$one"
  echo "$d_s $(log_counts "$work/$name-default.log") $d_cs $d_p" \
       "$o_s $(log_counts "$work/$name-one.log") $o_cs $o_p" \
       "$fetch $(log_counts "$work/$name-wget.log") $rest"
}

report() {
  python3 - "$@" <<'PY'
import statistics, sys
label, rounds = sys.argv[1], [line.split() for line in sys.argv[2:]]
def median(i):
    return statistics.median(float(r[i]) for r in rounds)
d, o, w = median(0), median(5), median(10)
def switches(at):
    return statistics.median(float(r[at]) / max(float(r[at + 1]), 1) for r in rounds)
print(f"{label} (median of {len(rounds)}): default {d:.3f} s, --connections 1 {o:.3f} s, wget -i {w:.3f} s;"
      f" default / one {d / o:.3f}, default / wget {d / w:.3f}")
r = rounds[0]
print(f"  requests and TCP connections: default {r[1]} / {r[2]}, one {r[6]} / {r[7]}, wget {r[11]} / {r[12]};"
      f" pages taken {r[4]}; context switches per page: default {switches(3):.2f}, one {switches(8):.2f}")
if len(r) > 13:
    x = median(13)
    print(f"  the other program, default connections: {x:.3f} s ({x / d:.3f} of this one's),"
          f" {switches(14):.2f} context switches per page, requests and connections {r[16]} / {r[17]}")
PY
}

# Rounds of one site, in turn with the others, so that a change of the machine's load
# falls on every site alike.
declare -A rounds=()
for _ in $(seq "$runs"); do
  serve_local_site "$work/site" "$work"; log=$site_log
  rounds[site]+="$(run_round "${site_url##*:}" site /p0.html)"$'\n'
  stop_local_site
  serve_local_site "$work/manual" "$work"; log=$site_log
  rounds[mma]+="$(run_round "${site_url##*:}" mma /mma.html)"$'\n'
  stop_local_site
  serve_local_site "$docs" "$work"; log=$site_log
  rounds[docs]+="$(run_round "${site_url##*:}" docs /index.html --max-passes 1500)"$'\n'
  stop_local_site
done

# The generated site at a round trip of 2 × delay: default against --connections 1, and
# wget at 50 ms.
delayed_round() {
  local delay=$1 name=$2 proxy_port
  proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 "$root/bench/delay_proxy.py" "$proxy_port" "${site_url##*:}" "$delay" &
  proxy_pid=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$proxy_port") 2>/dev/null && break
    sleep 0.05
  done
  run_round "$proxy_port" "$name" /p0.html
  kill "$proxy_pid" 2>/dev/null || true
  wait "$proxy_pid" 2>/dev/null || true
  proxy_pid=
}
serve_local_site "$work/site" "$work"; log=$site_log
for _ in $(seq "$lan_runs"); do rounds[lan]+="$(delayed_round 0.001 lan)"$'\n'; done
for _ in $(seq "$delayed_runs"); do rounds[far]+="$(delayed_round 0.025 far)"$'\n'; done

echo "crawl_latency: nginx on 127.0.0.1 in a network namespace of its own; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for site in site mma docs lan far; do
  [[ -n "${rounds[$site]:-}" ]] || continue
  mapfile -t lines <<< "${rounds[$site]%$'\n'}"
  case $site in
    site) label="generated site, loopback" ;;
    mma) label="mma's manual, loopback" ;;
    docs) label="documentation trees with their links to other hosts, loopback" ;;
    lan) label="generated site, 2 ms round trip" ;;
    far) label="generated site, 50 ms round trip" ;;
  esac
  report "$label" "${lines[@]}"
done
