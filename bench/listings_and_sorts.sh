#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two sites whose pages repeat themselves under other names, served by one nginx on two
# loopback addresses, each crawled by `tunehound-cli search` (a safety cap of CAP seconds,
# default 300), by a reference build when one is given, and by `wget -r` (its default depth
# of 5, robots.txt honoured), one after the other:
#   127.0.0.2  nginx's automatic listings of a song folder with the symlinks `current -> .`
#              and `up -> ..`, and a subfolder with its own `up -> ..`: every path through
#              them is a listing, each naming its own path
#   127.0.0.3  a MIDI library's result list of 100 songs, 2 a page, in three sort orders
#              (date, title, size) of 50 pages each: list.php?sort=S&page=N, each page
#              linking the three orders' first pages, its neighbours, the first and the last
# The songs are real MIDI files from Debian packages, all different. Prints, for each
# crawler and site, its requests (on the first site those through a symlink, on the second
# the list pages it read of the 150), the different songs it saved intact of those served,
# and its wall time (the median of ROUNDS crawls in turn, default 3); the counts are the
# last round's.
# Usage: bench/listings_and_sorts.sh [path/to/tunehound-cli [path/to/reference-cli]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build/tunehound-cli}")
reference=${2:+$(realpath "$2")}
cap=${CAP:-300}
bench=listings_and_sorts
source "$root/bench/site_crawl.sh"
need_built "$cli" "$reference"
need_tools nginx wget python3

hosts=(127.0.0.2 127.0.0.3)
port=$(free_port "${hosts[@]}")
A=http://127.0.0.2:$port B=http://127.0.0.3:$port

# 104 songs of different bytes from the packages scripts/setup --bench installs.
mapfile -t songs < <( (dpkg -L planetblupi-music-midi openttd-openmsx; dpkg -L mma | grep /examples/) |
  grep -iE '\.mid$' | xargs sha256sum | sort -u -k1,1 | sort -k2 | awk '{print $2}' | head -104)
[[ ${#songs[@]} -eq 104 ]] || { echo "listings_and_sorts: 104 different songs are needed" >&2; exit 1; }

python3 - "$work/site" "${songs[@]}" <<'PY'
import os, random, shutil, sys
site, songs = sys.argv[1], sys.argv[2:]
def copy(target, number):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(songs[number], target)
# A: the listings' folders, their files and symlinks.
listing = os.path.join(site, "A")
for i in range(2):
    copy(os.path.join(listing, "music", f"song{i}.mid"), i)
    copy(os.path.join(listing, "music", "sub", f"tune{i}.mid"), 2 + i)
os.symlink(".", os.path.join(listing, "music", "current"))
os.symlink("..", os.path.join(listing, "music", "up"))
os.symlink("..", os.path.join(listing, "music", "sub", "up"))
# B: the library's songs and its 150 list pages, each order's 100 songs in an order of its own.
library = os.path.join(site, "B")
numbers = list(range(4, 104))
for number in numbers:
    copy(os.path.join(library, "songs", f"{number:03}.mid"), number)
orders = {
    "date": numbers,
    "title": sorted(numbers, key=lambda n: random.Random(n).random()),
    "size": sorted(numbers, key=lambda n: os.path.getsize(songs[n])),
}
def list_link(sort, page, text):
    return f'<a href="list.php?sort={sort}&amp;page={page}">{text}</a>'
for sort, order in orders.items():
    os.makedirs(os.path.join(library, "pages", sort), exist_ok=True)
    for page in range(1, 51):
        shown = order[2 * (page - 1):2 * page]
        neighbours = [p for p in range(page - 3, page + 4) if 1 <= p <= 50 and p != page]
        body = ("<p>Sort by " + " ".join(list_link(s, 1, s) for s in orders) + "</p>\n<ul>\n" +
                "".join(f'<li><a href="songs/{n:03}.mid">Song {n}</a>\n' for n in shown) +
                "</ul>\n<p>" + list_link(sort, 1, "first") + " " +
                " ".join(list_link(sort, p, str(p)) for p in neighbours) + " " +
                list_link(sort, 50, "last") + "</p>\n")
        with open(os.path.join(library, "pages", sort, f"{page}.html"), "w") as out:
            out.write('<html><head><meta charset="utf-8"><title>MIDI library</title></head><body>\n' +
                      body + "</body></html>\n")
PY

chmod -R a+rX "$work"
{ nginx_head; cat <<EOF
  keepalive_requests 100000;
  keepalive_timeout 120s;
  server { listen 127.0.0.2:$port; root $work/site/A; autoindex on; }
  server { listen 127.0.0.3:$port; root $work/site/B;
    location = /list.php { default_type text/html; try_files /pages/\$arg_sort/\$arg_page.html =404; } }
}
EOF
} > "$work/nginx.conf"
start_nginx 127.0.0.2 "$port"
runs=()
for _ in $(seq "${ROUNDS:-3}"); do
  for site in listing:"$A/" library:"$B/list.php?sort=date&page=1"; do
    name=${site%%:*} url=${site#*:}
    runs+=("$(crawl "tunehound-$name" "$cap" "$cli" search "$url")")
    [[ -n "$reference" ]] && runs+=("$(crawl "reference-$name" "$cap" "$reference" search "$url")")
    runs+=("$(crawl "wget-$name" "$cap" wget --no-config --no-proxy -q -r "$url")")
  done
done

python3 - "$work" "$cap" "${songs[@]}" -- "${runs[@]}" <<'PY'
import hashlib, os, statistics, sys
work, cap = sys.argv[1], float(sys.argv[2])
separator = sys.argv.index("--")
songs = sys.argv[3:separator]
runs = {}
for run in sys.argv[separator + 1:]:
    side, status, start, end = run.split()
    runs.setdefault(side, []).append((int(status), float(end) - float(start)))
def digest_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()
originals = {digest_of(p): n for n, p in enumerate(songs)}
served = {"listing": 4, "library": 100}
for side in sorted(runs, key=lambda s: (s.split("-")[1], s)):
    crawler, site = side.split("-")
    found, files = set(), 0
    for top, _, names in os.walk(os.path.join(work, side)):
        for name in names:
            number = originals.get(digest_of(os.path.join(top, name)))
            if number is not None:
                found.add(number)
                files += 1
    requests, looped, pages = 0, 0, set()
    for line in open(os.path.join(work, side + ".log")):
        _, _, uri, _ = line.split()
        requests += 1
        looped += "/current/" in uri or "/up/" in uri
        if uri.startswith("/list.php?"):
            pages.add(uri)
    rounds = runs[side]
    seconds = statistics.median(r[1] for r in rounds)
    capped = sum(r[0] == 124 for r in rounds)
    ended = "" if capped == 0 else f", still running at the {cap:.0f} s cap in {capped} of {len(rounds)} rounds"
    detail = (f"{looped} through a symlink" if site == "listing" else f"{len(pages)} of the 150 list pages read")
    print(f"{site} {crawler}: {requests} requests ({detail}); {len(found)} of {served[site]} songs saved "
          f"({files} files); median {seconds:.3f} s{ended}")
PY
