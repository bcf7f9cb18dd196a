#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A local web archive of three personal MIDI sites (bench/web_archive_site.py: captures at
# several times, songs under several times and modifiers, nearest-capture redirects, a
# toolbar into an endless tree of the archive's own pages, an EUC-JP page declared after the
# archive's <script charset="utf-8">, a meta refresh, a "Got an HTTP 302 response at crawl
# time" page) crawled from the first site's archived top page by `tunehound-cli search`, by
# `wget -r -l 8 -np` and by the same with `--no-iri` (wget reads a Shift_JIS page's "~" as
# "‾" otherwise), ROUNDS times in turn (default 3), and once by a reference build when one
# is given, with a cap of REFCAP seconds (default 30). Prints for each: whether it ended by
# itself, its wall time (median), its requests, those into the archive's own pages, the
# page GETs that read a page version read before, the page versions it read of the 16
# captured (the one only the toolbar links apart), the different songs it saved of the 44
# (and its files), and, from the catalogue, the titles that are the songs' link texts as
# the archived pages have them.
# Usage: bench/web_archive.sh [path/to/tunehound-cli [path/to/reference-cli]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build/tunehound-cli}")
reference=${2:+$(realpath "$2")}
bench=web_archive
source "$root/bench/site_crawl.sh"
need_built "$cli" "$reference"
need_tools wget python3

address=127.0.0.2
port=$(free_port "$address")
mapfile -t songs < <( (dpkg -L planetblupi-music-midi openttd-openmsx; dpkg -L mma | grep /examples/) |
  grep -iE '\.mid$' | xargs sha256sum | sort -u -k1,1 | sort -k2 | awk '{print $2}' | head -44)
[[ ${#songs[@]} -eq 44 ]] || { echo "web_archive: 44 different songs are needed" >&2; exit 1; }

python3 "$root/bench/web_archive_site.py" "$address" "$port" "$requests_log" "$work/expected.json" \
  "${songs[@]}" > "$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q ready "$work/server.out" 2>/dev/null && break
  sleep 0.05
done
start_url="http://$address:$port/web/20010305123456/http://www.site1.jp/~taro/"

runs=()
[[ -n "$reference" ]] && runs+=("$(crawl reference "${REFCAP:-30}" "$reference" search "$start_url")")
for _ in $(seq "${ROUNDS:-3}"); do
  runs+=("$(crawl tunehound 300 "$cli" search "$start_url")")
  runs+=("$(crawl wget 300 wget --no-config --no-proxy -q -r -l 8 -np "$start_url")")
  runs+=("$(crawl wget-no-iri 300 wget --no-config --no-proxy --no-iri -q -r -l 8 -np "$start_url")")
done

python3 - "$work" "${songs[@]}" -- "${runs[@]}" <<'PY'
import hashlib, json, os, statistics, sys
work = sys.argv[1]
separator = sys.argv.index("--")
songs = sys.argv[2:separator]
runs = {}
for run in sys.argv[separator + 1:]:
    side, status, start, end = run.split()
    runs.setdefault(side, []).append((int(status), float(end) - float(start)))
expected = json.load(open(os.path.join(work, "expected.json")))
def digest_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()
originals = {digest_of(p): n for n, p in enumerate(songs)}
for side in runs:
    found, files = set(), 0
    for top, _, names in os.walk(os.path.join(work, side)):
        for name in names:
            number = originals.get(digest_of(os.path.join(top, name)))
            if number is not None:
                found.add(number)
                files += 1
    requests, archive, read, again = 0, 0, set(), 0
    for line in open(os.path.join(work, side + ".log")):
        path, status, kind = line.rstrip("\n").split(" ", 2)
        requests += 1
        archive += kind == "archive"
        if kind.startswith("capture "):
            version = kind[len("capture "):]
            again += version in read
            read.add(version)
    titles = ""
    catalogue = os.path.join(work, side, "DownloadList.txt")
    if side != "wget" and os.path.exists(catalogue):
        right = total = 0
        for line in open(catalogue, encoding="utf-8", errors="replace"):
            number, rest = line.rstrip("\r\n").split(",", 1)
            title = rest[:rest.rfind(",http")]
            saved = [n for n in os.listdir(os.path.join(work, side)) if n.startswith(number + "_")]
            song = originals.get(digest_of(os.path.join(work, side, saved[0]))) if saved else None
            total += 1
            right += song is not None and expected["titles"].get(str(song)) == title
        titles = f"; titles right {right} of {total}"
    rounds = runs[side]
    seconds = statistics.median(r[1] for r in rounds)
    capped = sum(r[0] == 124 for r in rounds)
    ended = ("ended by itself" if capped == 0 else f"still running at its cap in {capped} of {len(rounds)} rounds")
    pages = read & set(expected["pages"])
    unread = ", ".join(sorted(set(expected["pages"]) - pages)) if len(pages) + 1 >= len(expected["pages"]) else ""
    print(f"{side}: {ended}, median {seconds:.3f} s of {len(rounds)}; {requests} requests, {archive} into the "
          f"archive's own pages, {again} of a page version read before; {len(pages)} of {len(expected['pages'])} "
          f"page versions read{' (not ' + unread + ')' if unread else ''}; {len(found)} of 44 songs saved "
          f"({files} files){titles}")
PY
