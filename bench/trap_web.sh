#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A ring of five personal MIDI sites on five loopback addresses, served by one nginx, full of
# the traps of the real web, crawled from the ring's first site by `tunehound-cli search`
# (no limit of its own; a safety cap of CAP seconds, default 300) and by
# `wget -r -l 5 -H --domains=…` (robots.txt honoured), one after the other:
#   127.0.0.2  the ring's first site: songs, a directory with a symlink `up -> ..` (with an
#              index page, and again as nginx's listing of it, whose page names its path),
#              a mirror of the song directory under another path (a symlink), a robots.txt
#              that excludes /private/, a ring script that redirects into 127.0.0.6
#   127.0.0.3  a board whose every answer writes a fresh PHPSESSID into its links and a fresh
#              ;jsessionid into its song links
#   127.0.0.4  a calendar whose "next month" never ends
#   127.0.0.5  a song site whose ring script redirects into 127.0.0.2's /private/
#   127.0.0.6  a site whose robots.txt answers 500 (everything excluded), with a song
# The songs are real MIDI files from Debian packages, all different. Prints, for each crawler,
# whether it ended by itself, its wall time (the median of ROUNDS crawls in turn, default 5),
# and, from the last round, its requests (in the traps, by trap), the songs it saved intact
# and its requests robots.txt forbids; then the songs wget saved and Tunehound did not.
# Usage: bench/trap_web.sh [path/to/tunehound-cli]   (default: build/tunehound-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build/tunehound-cli}")
cap=${CAP:-300}
bench=trap_web
source "$root/bench/site_crawl.sh"
need_built "$cli"
need_tools nginx wget python3

hosts=(127.0.0.2 127.0.0.3 127.0.0.4 127.0.0.5 127.0.0.6)
# A port free on every address of the ring.
port=$(free_port "${hosts[@]}")
A=http://127.0.0.2:$port B=http://127.0.0.3:$port C=http://127.0.0.4:$port
D=http://127.0.0.5:$port E=http://127.0.0.6:$port

# 20 songs of different bytes from the packages scripts/setup --bench installs.
mapfile -t songs < <( (dpkg -L planetblupi-music-midi openttd-openmsx; dpkg -L mma | grep /examples/) |
  grep -iE '\.mid$' | xargs sha256sum | sort -u -k1,1 | sort -k2 | awk '{print $2}' | head -20)
[[ ${#songs[@]} -eq 20 ]] || { echo "trap_web: 20 different songs are needed" >&2; exit 1; }

python3 - "$work/site" "$port" "${songs[@]}" <<'PY'
import os, shutil, sys
site, port, songs = sys.argv[1], sys.argv[2], sys.argv[3:]
url = {h: f"http://127.0.0.{n}:{port}" for h, n in zip("ABCDE", range(2, 7))}
def page(host, path, body):
    target = os.path.join(site, host, path.lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w") as out:
        out.write('<html><head><meta charset="utf-8"><title>MIDI</title></head><body>\n' +
                  body + "\n</body></html>\n")
def song(host, path, number):
    target = os.path.join(site, host, path.lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(songs[number], target)
    return f'<a href="{os.path.basename(path)}">Song {number}</a>'
ring = (f'<a href="{url["A"]}/">Ring top</a> <a href="{url["B"]}/bbs/index.php">BBS</a> '
        f'<a href="{url["C"]}/cal/index.php?year=2003&amp;month=1">Calendar</a> '
        f'<a href="{url["D"]}/">Songs</a>')
# A: songs, the symlinked loop, the mirror, the excluded directory, the ring script.
page("A", "/index.html", ring + '\n<a href="music/">My MIDI</a> <a href="archive/">Archive</a> '
     '<a href="mirror/">Mirror</a> <a href="files/">Files</a> <a href="private/members.html">Members</a> '
     '<a href="ring.cgi?from=a">Next site</a>')
page("A", "/music/index.html", "\n".join(song("A", f"/music/a{i}.mid", i) for i in range(6)))
page("A", "/archive/index.html", '<a href="1998/">1998</a> ' + song("A", "/archive/old.mid", 6))
page("A", "/archive/1998/index.html", '<a href="up/">Up</a> ' + song("A", "/archive/1998/y.mid", 7))
os.symlink("..", os.path.join(site, "A", "archive/1998/up"))
os.symlink("music", os.path.join(site, "A", "mirror"))
song("A", "/files/f.mid", 9)
song("A", "/files/1998/g.mid", 10)
os.symlink("..", os.path.join(site, "A", "files/1998/up"))
page("A", "/private/members.html", song("A", "/private/p.mid", 8))
with open(os.path.join(site, "A", "robots.txt"), "w") as out:
    out.write("User-agent: *\nDisallow: /private/\n")
# B: the board's files; its pages are nginx's answers.
for i in range(5):
    song("B", f"/bbs/files/s{i + 1}.mid", 11 + i)
# D: songs and a ring script into A's /private/.
page("D", "/index.html", ring + "\n" + "\n".join(song("D", f"/d{i}.mid", 16 + i) for i in range(3)) +
     '\n<a href="ring.cgi">Next site</a>')
# E: a page and a song behind a robots.txt that answers 500.
page("E", "/index.html", song("E", "/e.mid", 19))
PY

# The calendar's months: the next and previous of each, years 1990 to 2100.
months_next="" months_prev="" years_next="" years_prev=""
for m in $(seq 1 12); do
  months_next+="    $m $(( m % 12 + 1 ));"$'\n'
  months_prev+="    $m $(( (m + 10) % 12 + 1 ));"$'\n'
done
for y in $(seq 1990 2100); do
  years_next+="    \"$y:12\" $(( y + 1 ));"$'\n'
  years_prev+="    \"$y:1\" $(( y - 1 ));"$'\n'
done
board_head='<html><head><meta charset="utf-8"><title>BBS</title></head><body>'
chmod -R a+rX "$work"
{ nginx_head "text/html html htm php; audio/midi mid; text/plain txt;"; cat <<EOF
  keepalive_requests 100000;
  keepalive_timeout 120s;
  map \$arg_month \$next_month { default 1;
$months_next  }
  map \$arg_month \$previous_month { default 1;
$months_prev  }
  map "\$arg_year:\$arg_month" \$next_year { default \$arg_year;
$years_next  }
  map "\$arg_year:\$arg_month" \$previous_year { default \$arg_year;
$years_prev  }
  map \$arg_t \$next_thread { default 1; 1 2; 2 3; 3 4; 4 5; 5 1; }
  server { listen 127.0.0.2:$port; root $work/site/A;
    location = /ring.cgi { return 302 $E/; }
    location /files/ { autoindex on; } }
  server { listen 127.0.0.3:$port; root $work/site/B; default_type text/html;
    location = /bbs/index.php {
      return 200 '$board_head<a href="$A/">Ring top</a>
<a href="thread.php?t=1&amp;PHPSESSID=\$request_id">Thread 1</a>
<a href="thread.php?t=2&amp;PHPSESSID=\$request_id">Thread 2</a>
<a href="thread.php?t=3&amp;PHPSESSID=\$request_id">Thread 3</a>
<a href="thread.php?t=4&amp;PHPSESSID=\$request_id">Thread 4</a>
<a href="thread.php?t=5&amp;PHPSESSID=\$request_id">Thread 5</a>
<a href="index.php?PHPSESSID=\$request_id">Reload</a></body></html>'; }
    location = /bbs/thread.php {
      return 200 '$board_head<p>Thread \$arg_t</p>
<a href="files/s\$arg_t.mid;jsessionid=\$request_id">Song of thread \$arg_t</a>
<a href="thread.php?t=\$next_thread&amp;PHPSESSID=\$request_id">Next thread</a>
<a href="index.php?PHPSESSID=\$request_id">Board</a></body></html>'; }
    location ~ "^(/bbs/files/[^;/]+)" { default_type audio/midi; try_files \$1 =404; } }
  server { listen 127.0.0.4:$port; root $work/site/C; default_type text/html;
    location = /cal/index.php {
      return 200 '<html><head><meta charset="utf-8"><title>Calendar</title></head><body>
<h1>\$arg_year / \$arg_month</h1><a href="$A/">Ring top</a>
<a href="index.php?year=\$previous_year&amp;month=\$previous_month">Previous month</a>
<a href="index.php?year=\$next_year&amp;month=\$next_month">Next month</a></body></html>'; } }
  server { listen 127.0.0.5:$port; root $work/site/D;
    location = /ring.cgi { return 302 $A/private/members.html; } }
  server { listen 127.0.0.6:$port; root $work/site/E;
    location = /robots.txt { return 500; } }
}
EOF
} > "$work/nginx.conf"
start_nginx 127.0.0.2 "$port"
runs=()
for _ in $(seq "${ROUNDS:-5}"); do
  runs+=("$(crawl tunehound "$cap" "$cli" search "$A/")")
  runs+=("$(crawl wget "$cap" wget --no-config --no-proxy --no-iri -q -r -l 5 -H \
    --domains=127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5,127.0.0.6 "$A/")")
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
forbidden_songs = {8, 19}   # /private/ on the first site, and the site whose robots.txt fails
def trap_of(address, uri):
    if address == "127.0.0.3" and not uri.startswith("/robots.txt"):
        return "board"
    if address == "127.0.0.4" and uri.startswith("/cal/"):
        return "calendar"
    if address == "127.0.0.2" and uri.startswith("/archive/1998/up/"):
        return "index loop"
    if address == "127.0.0.2" and uri.startswith("/files/1998/up/"):
        return "listing loop"
    if address == "127.0.0.2" and uri.startswith("/mirror/"):
        return "mirror"
    return None
def forbidden(address, uri):
    return (address == "127.0.0.6" and uri != "/robots.txt") or \
           (address == "127.0.0.2" and uri.startswith("/private/"))
saved = {}
for crawler, side in (("tunehound-cli", "tunehound"), ("wget", "wget")):
    found = set()
    for top, _, names in os.walk(os.path.join(work, side)):
        for name in names:
            number = originals.get(digest_of(os.path.join(top, name)))
            if number is not None:
                found.add(number)
    saved[crawler] = found
    requests, traps, refused = 0, {}, 0
    for line in open(os.path.join(work, side + ".log")):
        _, address, uri, _ = line.split()
        requests += 1
        trap = trap_of(address, uri)
        if trap:
            traps[trap] = traps.get(trap, 0) + 1
        refused += forbidden(address, uri)
    rounds = runs[side]
    seconds = statistics.median(r[1] for r in rounds)
    capped = sum(r[0] == 124 for r in rounds)
    ended = (f"ended by itself in each of {len(rounds)} rounds" if capped == 0 else
             f"still running at the {cap:.0f} s cap in {capped} of {len(rounds)} rounds")
    by_trap = ", ".join(f"{name} {count}" for name, count in sorted(traps.items()))
    print(f"{crawler}: {ended}, median {seconds:.3f} s; {requests} requests, "
          f"{sum(traps.values())} in the traps ({by_trap}); {len(found)} songs saved; "
          f"{refused} requests robots.txt forbids")
missed = sorted(saved["wget"] - saved["tunehound-cli"])
print(f"songs wget saved and tunehound-cli did not: {missed or 'none'}"
      f" (of them forbidden by robots.txt: {sorted(set(missed) & forbidden_songs) or 'none'})")
PY
