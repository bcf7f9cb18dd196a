#!/usr/bin/env bash
# Times `tunehound-cli search` over a generated local site of 1000 pages and 200 MIDI files
# served on 127.0.0.1, from start to end, and prints pages per second.
# Usage: bench/crawl_bench.sh [path/to/tunehound-cli]   (default: build/tunehound-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/tunehound-cli}
[[ -x "$cli" ]] || { echo "crawl_bench: $cli not built" >&2; exit 1; }

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

pages=1000
midis=200
mkdir -p "$work/run"

python3 "$root/bench/generate_site.py" "$work/site" "$pages" "$midis"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.05
done

cd "$work/run"
start=$(date +%s.%N)
"$cli" search "http://127.0.0.1:$port/p0.html" > output.txt
end=$(date +%s.%N)

passes=$(grep -c '^stock-count: ' output.txt || true)
passes=$((passes - 1))   # the first line is the Add URL's
saved=$(ls ./*.mid 2>/dev/null | wc -l)
catalogued=$(wc -l < DownloadList.txt)
python3 - "$start" "$end" "$passes" "$saved" "$catalogued" <<'PY'
import sys
start, end = float(sys.argv[1]), float(sys.argv[2])
passes, saved, catalogued = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
seconds = end - start
print(f"crawl: {passes} pages visited (MIDI files included), {saved} MIDI files saved, "
      f"{catalogued} catalogued, in {seconds:.2f} s: {passes / seconds:.0f} pages per second")
PY
