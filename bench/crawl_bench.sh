#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `tunehound-cli search` over a generated local site of 1000 pages and 200 MIDI files
# served on 127.0.0.1, from start to end: the whole crawl, every page visited and every MIDI
# file saved; then `wget -r -l inf` over the same site, from the same page. With a
# reference tunehound-cli (an earlier build), it crawls the site too. Each crawls in turn,
# ROUNDS times (default 20), and the medians are set side by side, with the ratio of each
# tunehound to wget.
# Usage: bench/crawl_bench.sh [path/to/tunehound-cli [path/to/reference-tunehound-cli]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build/tunehound-cli}")
reference=${2:+$(realpath "$2")}
rounds=${ROUNDS:-20}
for program in "$cli" ${reference:+"$reference"}; do
  [[ -x "$program" ]] || { echo "crawl_bench: $program not built" >&2; exit 1; }
done
command -v wget >/dev/null || { echo "crawl_bench: wget is needed" >&2; exit 1; }

source "$root/bench/local_site.sh"
work=$(mktemp -d)
cleanup() {
  stop_local_site
  rm -rf "$work"
}
trap cleanup EXIT

make_local_site "$work/site"
serve_local_site "$work/site" "$work"

# One crawl in a fresh directory: prints its seconds, pages visited and MIDI files saved.
crawl() {
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cd "$work/run"
  local start end
  start=$(date +%s.%N)
  "$1" search "$site_url/p0.html" > output.txt
  end=$(date +%s.%N)
  local visited=$(( $(grep -c '^stock-count: ' output.txt) - 1 ))   # the first is Add URL's
  echo "$start $end $visited $(ls ./*.mid 2>/dev/null | wc -l)"
  cd "$work"
}

# The same for wget -r: its pages and MIDI files fetched.
wget_crawl() {
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cd "$work/run"
  local start end
  start=$(date +%s.%N)
  wget --no-config --no-proxy -q -r -l inf "$site_url/p0.html" || true
  end=$(date +%s.%N)
  echo "$start $end $(find . -name '*.html' | wc -l) $(find . -name '*.mid' | wc -l)"
  cd "$work"
}

runs=()
for _ in $(seq "$rounds"); do
  runs+=("new $(crawl "$cli")")
  [[ -n "$reference" ]] && runs+=("reference $(crawl "$reference")")
  runs+=("wget $(wget_crawl)")
done
python3 - "${runs[@]}" <<'PY'
import statistics, sys
runs = {}
for run in sys.argv[1:]:
    side, start, end, visited, saved = run.split()
    runs.setdefault(side, []).append((float(end) - float(start), int(visited), int(saved)))
medians = {side: statistics.median(r[0] for r in results) for side, results in runs.items()}
for side, results in runs.items():
    _, visited, saved = results[0]
    ratio = f"; {medians[side] / medians['wget']:.3f} of wget -r's" if side != "wget" else ""
    print(f"crawl ({side}): {visited} {'pages' if side == 'wget' else 'passes'}, {saved} MIDI files "
          f"saved; the whole crawl in {medians[side]:.3f} s (median of {len(results)}){ratio}")
PY
