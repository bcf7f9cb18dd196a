#!/usr/bin/env bash
# Times `tunehound-cli search` over a generated local site of 1000 pages and 200 MIDI files
# served on 127.0.0.1, from start to end, and prints pages per second.
# Usage: bench/crawl_bench.sh [path/to/tunehound-cli]   (default: build/tunehound-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/tunehound-cli}
[[ -x "$cli" ]] || { echo "crawl_bench: $cli not built" >&2; exit 1; }

source "$root/bench/local_site.sh"
work=$(mktemp -d)
cleanup() {
  stop_local_site
  rm -rf "$work"
}
trap cleanup EXIT

make_local_site "$work/site"
serve_local_site "$work/site" "$work"
mkdir -p "$work/run"

cd "$work/run"
start=$(date +%s.%N)
"$cli" search "$site_url/p0.html" > output.txt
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
