#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a console search does when its folder stops taking files, side by side for two
# builds: a local site of 300 songs on one page (tunehound-cli search --no-robots
# --max-passes 1) searched in
#   full      a 300 KiB tmpfs
#   readonly  a tmpfs remounted read-only
#   deleted   a folder removed once 20 songs are found (the site behind a 5 ms proxy, so the
#             search is still running then)
#   ulimit    `ulimit -f 8` under a parent that ignores SIGXFSZ
#   shell     `ulimit -f 8` from an ordinary shell (SIGXFSZ at its default)
# For each: the exit status, the message lines (how many, and the first), the last status,
# the songs listed (found: lines), the numbered files saved, the catalogue's lines, its
# lines whose file exists, the files it does not name, the temporary files left, and the
# first stock entry the search file kept (none: no search file).
# Needs root (mount). Usage: bench/storage_faults.sh BEFORE_CLI AFTER_CLI
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/local_site.sh"

before=$(realpath "${1:?usage: storage_faults.sh BEFORE_CLI AFTER_CLI}")
after=$(realpath "${2:?usage: storage_faults.sh BEFORE_CLI AFTER_CLI}")
work=$(mktemp -d /tmp/tunehound-storage-XXXXXX)
proxy_pid=

cleanup() {
  stop_local_site
  [[ -n "$proxy_pid" ]] && kill "$proxy_pid" 2>/dev/null || true
  for mounted in "$work"/run-*; do
    mountpoint -q "$mounted" 2>/dev/null && umount -l "$mounted"
  done
  rm -rf "$work"
}
trap cleanup EXIT

# 300 songs of about 1 KiB, each its own bytes, linked from index.html.
mkdir -p "$work/site"
python3 - "$work/site" <<'PY'
import os, sys
site = sys.argv[1]
links = []
for i in range(300):
    track = bytes([0, 0xFF, 0x01, 200]) + (b"%03d " % i) * 50 + bytes([0, 0xFF, 0x2F, 0])
    song = (b"MThd" + bytes([0, 0, 0, 6, 0, 0, 0, 1, 0, 96]) + b"MTrk" +
            len(track).to_bytes(4, "big") + track) + bytes(800)
    with open(os.path.join(site, "s%03d.mid" % i), "wb") as f:
        f.write(song)
    links.append('<a href="s%03d.mid">Song %03d</a>' % (i, i))
with open(os.path.join(site, "index.html"), "w") as f:
    f.write("<html><body>\n" + "\n".join(links) + "\n</body></html>\n")
PY
serve_local_site "$work/site" "$work"
port=${site_url##*:}
proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$here/delay_proxy.py" "$proxy_port" "$port" 0.005 &
proxy_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$proxy_port") 2>/dev/null && break
  sleep 0.05
done

# Prints one table row for the run whose output is $1, exit status $2, in folder $3.
report() {
  local out=$1 status=$2 dir=$3 build=$4 fault=$5
  local messages first last listed saved lines present unnamed temporary head
  messages=$(grep -c '^message: ' "$out" || true)
  first=$(grep -m1 '^message: ' "$out" | sed 's/^message: //' || true)
  last=$(grep '^status: ' "$out" | tail -1 | sed 's/^status: //' || true)
  listed=$(grep -c '^found: ' "$out" || true)
  if [[ -d "$dir" ]]; then
    read -r saved lines present unnamed temporary head < <(python3 - "$dir" <<'PY'
import os, re, sys
d = sys.argv[1]
files = set(os.listdir(d))
songs = {f for f in files if re.fullmatch(r"\d{4,}_s\d{3}\.mid", f)}
named = set()
try:
    with open(os.path.join(d, "DownloadList.txt"), "rb") as f:
        for line in f.read().split(b"\r\n"):
            m = re.fullmatch(rb"(\d+),[^\r\n]*,(http://\S+/(s\d{3}\.mid))", line)
            if m:
                named.add("%04d_%s" % (int(m.group(1)), m.group(3).decode()))
except OSError:
    pass
temporary = [f for f in files if f.startswith(".tunehound-") and f != ".tunehound-search"]
head = "none"
try:
    with open(os.path.join(d, ".tunehound-search"), "rb") as f:
        stock = [l for l in f.read().split(b"\n") if l.startswith(b"s ")]
    head = stock[0].rsplit(b"/", 1)[1].decode() if stock else "empty"
except OSError:
    pass
print(len(songs), len(named), len(named & songs), len(songs - named), len(temporary), head)
PY
)
  else
    saved=gone lines=gone present=gone unnamed=gone temporary=gone head=gone
  fi
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$fault" "$build" \
    "$status" "$messages" "${first:-—}" "${last:-—}" "$listed" "$saved" "$lines" "$present" \
    "$unnamed" "$temporary" "$head"
}

run_fault() {
  local build=$1 cli=$2 fault=$3
  local dir="$work/run-$build-$fault" out="$work/out-$build-$fault" status=0
  mkdir -p "$dir"
  case $fault in
    full) mount -t tmpfs -o size=300k tunehound-bench "$dir" ;;
    readonly) mount -t tmpfs -o size=300k tunehound-bench "$dir"
              mount -o remount,ro "$dir" ;;
  esac
  local url="$site_url/index.html"
  # The output goes through a pipe, which a file size limit does not bound.
  case $fault in
    full|readonly)
      (cd "$dir" && exec "$cli" search --no-robots --max-passes 1 "$url") > "$out" 2>&1 || status=$? ;;
    ulimit)
      set +o pipefail
      (cd "$dir" && trap '' XFSZ && ulimit -f 8 && exec "$cli" search --no-robots --max-passes 1 "$url") \
        2>&1 | cat > "$out"
      status=${PIPESTATUS[0]}
      set -o pipefail ;;
    shell)
      set +o pipefail
      (cd "$dir" && trap - XFSZ && ulimit -f 8 && exec "$cli" search --no-robots --max-passes 1 "$url") \
        2>&1 | cat > "$out"
      status=${PIPESTATUS[0]}
      set -o pipefail ;;
    deleted)
      url="http://127.0.0.1:$proxy_port/index.html"
      (cd "$dir" && exec "$cli" search --no-robots --max-passes 1 "$url") > "$out" 2>&1 &
      local pid=$!
      for _ in $(seq 2000); do
        [[ $(grep -c '^found: ' "$out" || true) -ge 20 ]] && break
        sleep 0.005
      done
      rm -rf "$dir"
      wait "$pid" || status=$?
      ;;
  esac
  report "$out" "$status" "$dir" "$build" "$fault"
  mountpoint -q "$dir" 2>/dev/null && umount -l "$dir"
  return 0
}

echo "| fault | build | exit | messages | first message | last status | listed | saved | catalogued | catalogued with file | files not catalogued | temporary files left | stock head in .tunehound-search |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for fault in full readonly deleted ulimit shell; do
  run_fault before "$before" "$fault"
  run_fault after "$after" "$fault"
done
