#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# New connections over a site whose pages are full of dead .mid links: the 1000-page site of
# local_site.sh, each page also linking two .mid files that are not there (nginx answers
# 404 with a small page), served by nginx on 127.0.0.1 with keepalive_requests 100000 and
# keepalive_timeout 120s (local_site.sh). Crawls it with tunehound-cli at its default
# connections and with --connections 1, and prints the requests and the new connections
# of each (nginx's log: a connection's first request is number 1 on it), next to the
# target: at most the connection limit plus one per 100 requests.
# Usage: bench/connection_count.sh [path/to/tunehound-cli]   (default: build/tunehound-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/tunehound-cli}
[[ -x "$cli" ]] || { echo "connection_count: $cli not built" >&2; exit 1; }
command -v nginx >/dev/null || { echo "connection_count: nginx is needed (scripts/setup --bench)" >&2; exit 1; }

source "$root/bench/local_site.sh"
work=$(mktemp -d)
cleanup() {
  stop_local_site
  rm -rf "$work"
}
trap cleanup EXIT

make_local_site "$work/site"
for page in "$work"/site/p*.html; do
  name=$(basename "$page" .html)
  sed -i "s|</body>|<a href=\"gone-$name.mid\">Gone</a> <a href=\"missing/$name.mid\">Missing</a>\n</body>|" "$page"
done
serve_local_site "$work/site" "$work"

echo "connection_count: the 1000-page site with 2 dead .mid links a page, nginx on 127.0.0.1"
for connections in 8 1; do
  mkdir -p "$work/run-$connections"
  : > "$site_log"
  (cd "$work/run-$connections" && "$cli" search --connections "$connections" "$site_url/p0.html" > /dev/null)
  sleep 0.3
  requests=$(wc -l < "$site_log")
  missing=$(awk '$3 == 404' "$site_log" | wc -l)
  opened=$(awk '$5 == 1' "$site_log" | wc -l)
  python3 -c "
requests, missing, opened, limit = $requests, $missing, $opened, $connections
target = limit + requests / 100
print(f'  --connections {limit}: {requests} requests ({missing} answered 404), {opened} new connections; '
      f'target at most {target:.1f}: {\"met\" if opened <= target else \"not met\"}')"
done
