#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How much of a site of personal MIDI pages a crawl collects: the site of recall_site.py (two
# users' pages on one host, Shift_JIS and UTF-8, the link habits of their era, 59 real songs
# from Debian's packages and one more that robots.txt excludes) and the second site of
# recall_site2.py (a third user's pages with the habits a crawler of a href alone misses:
# archives, .rmi, script-written links, players, backslash paths, a 1.8 MiB index, EUC-JP,
# a download.php; 24 songs more), served by nginx, crawled by `tunehound-cli search` and by
# `wget -r -l inf` in one run. Prints, for each, the songs saved intact, the other files
# saved, the duplicates, and the 404s per 100 requests; then each habit of the second site
# and which crawler kept its songs.
# Usage: bench/recall.sh [path/to/tunehound-cli]   (default: build/tunehound-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build/tunehound-cli}")
[[ -x "$cli" ]] || { echo "recall: $cli not built" >&2; exit 1; }
for tool in nginx wget python3; do
  command -v "$tool" >/dev/null || { echo "recall: $tool is needed (scripts/setup --bench)" >&2; exit 1; }
done

source "$root/bench/local_site.sh"
work=$(mktemp -d)
trap 'stop_local_site; [[ -n "${KEEP:-}" ]] || rm -rf "$work"' EXIT

# 90 songs of different bytes from the packages scripts/setup --bench installs.
mapfile -t songs < <( (dpkg -L planetblupi-music-midi openttd-openmsx; dpkg -L mma | grep /examples/) |
  grep -iE '\.mid$' | xargs sha256sum | sort -u -k1,1 | sort -k2 | awk '{print $2}' | head -90)
[[ ${#songs[@]} -eq 90 ]] || { echo "recall: 90 different songs are needed" >&2; exit 1; }

mkdir -p "$work/site"
serve_local_site "$work/site" "$work" \
  'location = /~alice/midi/dl.cgi { default_type audio/midi; try_files /~alice/midi/files/$arg_file =404; }
   location = /~mika/download.php { default_type application/octet-stream;
     add_header Content-Disposition "attachment; filename=\"etude.mid\"";
     try_files /~mika/files/etude.bin =404; }'
python3 "$root/bench/recall_site.py" "$work/site" "$site_url" "${songs[@]:0:60}" > /dev/null
python3 "$root/bench/recall_site2.py" "$work/site" "$site_url" "${songs[@]:60:30}" > "$work/habits.txt"
sed -i 's|</ul>|<li><a href="/~mika/">みかのMIDI</a></ul>|' "$work/site/index.html"

take_log() {
  sleep 0.3
  cp "$site_log" "$1"
  : > "$site_log"
}

mkdir "$work/tunehound" "$work/wget"
(cd "$work/tunehound" && "$cli" search "$site_url/" > "$work/tunehound.out" 2>&1) || true
take_log "$work/tunehound.log"
(cd "$work/wget" && wget --no-config --no-proxy --no-iri -q -r -l inf "$site_url/") || true
take_log "$work/wget.log"

python3 - "$work" "${songs[@]:0:59}" <<'PY'
import hashlib, os, sys
work, reachable = sys.argv[1], sys.argv[2:]
def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()
habits = [line.rstrip("\n").split("\t") for line in open(os.path.join(work, "habits.txt"))]
originals = {digest(p) for p in reachable} | {h for h, _ in habits}
def saved(top, skip):
    files = []
    for directory, _, names in os.walk(top):
        files += [os.path.join(directory, n) for n in names if not skip(n)]
    return files
def requests(log):
    statuses = [line.split()[2] for line in open(log) if line.strip()]
    return len(statuses), sum(s == "404" for s in statuses)
crawled = {}
rows = []
for label, directory, skip in (
        ("tunehound-cli", "tunehound", lambda n: n == "DownloadList.txt" or n.startswith(".tunehound")),
        ("wget -r", "wget", lambda n: False)):
    hashes = [digest(f) for f in saved(os.path.join(work, directory), skip)]
    songs = [h for h in hashes if h in originals]
    crawled[directory] = set(songs)
    total, missing = requests(os.path.join(work, directory + ".log"))
    rows.append((label, len(set(songs)), len(hashes) - len(songs), len(songs) - len(set(songs)),
                 total, 100.0 * missing / total if total else 0.0))
print(f"{'crawler':<14} {'songs':>6} {'other files':>12} {'duplicates':>11} {'requests':>9} {'404 per 100':>12}")
for name, songs, others, duplicates, total, missing in rows:
    print(f"{name:<14} {songs:>3}/{len(originals):<2} {others:>12} {duplicates:>11} {total:>9} {missing:>12.1f}")
print(f"songs wget saved that tunehound-cli did not: {len(crawled['wget'] - crawled['tunehound'])}")
missed = {h for h, _ in habits} - crawled["wget"]
print(f"second-site songs wget missed that tunehound-cli saved: "
      f"{len(missed & crawled['tunehound'])}/{len(missed)}")
print(f"{'habit':<40} {'songs':>5} {'wget':>5} {'tunehound':>9}")
for habit in dict.fromkeys(h for _, h in habits):
    hashes = {h for h, name in habits if name == habit}
    print(f"{habit:<40} {len(hashes):>5} {len(hashes & crawled['wget']):>5} "
          f"{len(hashes & crawled['tunehound']):>9}")
PY
