#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Songs a stop loses: `tunehound-cli search` over the generated local site (1000 pages, 200
# MIDI files, each made 64 KiB long and served at 256 KiB/s, so that a page's song takes a
# quarter of a second) stopped by Ctrl-C (SIGINT) STOPS times (default 20), each at a moment drawn from
# the first 3 s of its run, and resumed with --resume each time, then resumed once more to
# its end. Prints the songs saved of the 200, the catalogue's lines and the files whose bytes
# another file has too. With a reference tunehound-cli (an earlier build), the same stop
# moments (drawn from SEED) are used for both, the reference first.
# Usage: bench/stop_resume.sh [path/to/tunehound-cli [path/to/reference-tunehound-cli]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build/tunehound-cli}")
reference=${2:+$(realpath "$2")}
stops=${STOPS:-20}
seed=${SEED:-32}
for program in ${reference:+"$reference"} "$cli"; do
  [[ -x "$program" ]] || { echo "stop_resume: $program not built" >&2; exit 1; }
done

source "$root/bench/local_site.sh"
work=$(mktemp -d)
cleanup() {
  stop_local_site
  rm -rf "$work"
}
trap cleanup EXIT

make_local_site "$work/site"
# Each song grows a text event of 64 KiB before its end of track, its bytes still its own.
python3 - "$work/site" <<'PY'
import glob, sys
for path in glob.glob(sys.argv[1] + "/m*.mid"):
    song = open(path, "rb").read()
    text = b"\x00\xff\x01\x84\x80\x00" + b"t" * 65536   # delta 0, meta text, length 65536
    track = song[22:-4] + text + song[-4:]
    open(path, "wb").write(song[:18] + len(track).to_bytes(4, "big") + track)
PY
serve_local_site "$work/site" "$work" 'location ~ \.mid$ { limit_rate 256k; }'
mapfile -t moments < <(python3 -c "import random; random.seed($seed)
for _ in range($stops): print(f'{random.uniform(0.2, 3.0):.3f}')")

# One program's run of stops and resumes in a fresh directory; prints its figures.
stop_and_resume() {
  local program=$1 name=$2
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cd "$work/run"
  local arguments=(search "$site_url/p0.html")
  for moment in "${moments[@]}"; do
    "$program" "${arguments[@]}" > /dev/null 2>&1 &
    local pid=$!
    sleep "$moment"
    kill -INT "$pid" 2>/dev/null || true
    wait "$pid" || true
    arguments=(search --resume)
  done
  "$program" search --resume > /dev/null 2>&1 || true
  local songs lines twins
  songs=$(find . -maxdepth 1 -name '*.mid' | wc -l)
  lines=$(wc -l < DownloadList.txt)
  twins=$(find . -maxdepth 1 -name '*.mid' -exec sha256sum {} + | cut -d' ' -f1 | sort | uniq -d | wc -l)
  echo "stop_resume ($name): $stops stops and resumes: $songs of 200 songs saved, $lines catalogue lines, $twins files twice"
  cd "$work"
}

[[ -n "$reference" ]] && stop_and_resume "$reference" reference
stop_and_resume "$cli" new
