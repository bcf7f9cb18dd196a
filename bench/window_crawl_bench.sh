#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Crawls the generated local site (1000 pages, 200 MIDI files, on 127.0.0.1) with
# `tunehound-cli search` and with the real window under Xvfb, driven with xdotool as a user
# would (type the URL, URL追加, 探索開始/終了); prints both wall times, the ratio
# window/console and how soon a stop click during the crawl shows in the status line.
# Usage: bench/window_crawl_bench.sh [build directory]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
window=$build/app/qt/tunehound
cli=$build/tunehound-cli
for program in "$window" "$cli"; do
  [[ -x "$program" ]] || { echo "window_crawl_bench: $program not built" >&2; exit 1; }
done

source "$root/bench/local_site.sh"
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  stop_local_site
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

make_local_site "$work/site"
serve_local_site "$work/site" "$work"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"

python3 "$root/bench/window_driver.py" "$window" "$cli" "$site_url" "$site_log" "$work"
