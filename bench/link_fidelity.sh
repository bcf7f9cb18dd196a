#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How faithfully the crawl reads real pages: every page of the HTML manuals shipped in
# Debian's mma and csound-doc packages (downloaded with apt-get download, unpacked into a
# temporary directory, never installed), each read as served at http://docs.test/TREE/PATH,
# its links found and resolved by the crawler (bench/link_dump) and by Python's html.parser
# with urllib.parse.urljoin (bench/link_reference.py), the reference browser model, both
# reading the first 4194303 bytes of each page, as a fetch keeps them. Prints, per tree, the
# share of the reference's links the crawler finds exactly, the links only the crawler
# finds, how many distinct URLs of each name no file of the tree, and the links the page
# limit leaves out (those the reference finds in whole pages and not in their first bytes).
# Then the pages each crawl reaches: six documentation trees of Debian's packages (mma,
# csound-doc, gimp-help-ja, lilypond-doc-html-ja, libjlha-java-doc-ja, postgresql-doc-15,
# downloaded the same way) served by nginx on 127.0.0.1, each crawled from its start page by
# `tunehound-cli search` and by `wget -r -l inf` in turn: the HTML pages each requested and
# got, and those wget reached that the crawl did not. Every link to another host is first
# pointed at a closed port of 127.0.0.1 in the served copies, so that no request leaves the
# machine.
# Usage: bench/link_fidelity.sh [build directory]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
dump="$build/bench/link_dump"
[[ -x "$dump" ]] || { echo "link_fidelity: $dump not built" >&2; exit 1; }

work=$(mktemp -d)
trap '[[ -n "${KEEP:-}" ]] || rm -rf "$work"' EXIT
(cd "$work" && apt-get download -q mma csound-doc >/dev/null 2>&1) ||
  { echo "link_fidelity: apt-get download mma csound-doc failed" >&2; exit 1; }
for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/unpacked"; done

for tree in mma:usr/share/doc/mma/html csound-doc:usr/share/doc/csound-doc/html; do
  name=${tree%%:*}
  top="$work/unpacked/${tree#*:}"
  base="http://docs.test/$name"
  (cd "$top" && find . -type f \( -name '*.html' -o -name '*.htm' \) | sed 's|^\./||' | sort) \
    > "$work/$name.pages"
  python3 "$root/bench/link_reference.py" "$top" "$base" 4194303 < "$work/$name.pages" > "$work/$name.reference"
  python3 "$root/bench/link_reference.py" "$top" "$base" < "$work/$name.pages" > "$work/$name.whole"
  sed "s|.*|$top/&\t$base/&|" "$work/$name.pages" | "$dump" > "$work/$name.crawler"
  python3 - "$name" "$top" "$base" "$work/$name.pages" "$work/$name.reference" "$work/$name.crawler" \
    "$work/$name.whole" <<'PY'
import collections, os, sys
from urllib.parse import unquote, urlsplit
name, top, base, pages, reference_file, crawler_file, whole_file = sys.argv[1:]
def read(path):
    links = collections.defaultdict(collections.Counter)
    with open(path, encoding="latin-1") as f:
        for line in f:
            page, link = line.rstrip("\n").split("\t", 1)
            links[page][link] += 1
    return links
reference, crawler = read(reference_file), read(crawler_file)
total = sum(sum(c.values()) for c in reference.values())
found = sum(sum(min(n, crawler[p][u]) for u, n in c.items()) for p, c in reference.items())
extra = sum(sum(max(0, n - reference[p][u]) for u, n in c.items()) for p, c in crawler.items())
def missing(links):
    urls = {u for c in links.values() for u in c}
    gone = 0
    for url in urls:
        if not url.startswith(base + "/"):
            continue
        path = unquote(urlsplit(url).path[len(urlsplit(base).path) + 1:], encoding="latin-1")
        target = os.path.join(top, path)
        if os.path.isdir(target):
            target = os.path.join(target, "index.html")
        gone += not os.path.isfile(target)
    return gone
page_count = sum(1 for _ in open(pages))
beyond = sum(sum(c.values()) for c in read(whole_file).values()) - total
print(f"{name}: {page_count} pages, {total} links in the reference; the crawler finds "
      f"{100.0 * found / total:.2f}% of them exactly, {extra} links only it finds; distinct URLs "
      f"naming no file: crawler {missing(crawler)}, reference {missing(reference)}; "
      f"{beyond} links lie past the page limit")
PY
done

cli="$build/tunehound-cli"
[[ -x "$cli" ]] || { echo "link_fidelity: $cli not built" >&2; exit 1; }
(cd "$work" && apt-get download -q gimp-help-ja lilypond-doc-html-ja libjlha-java-doc-ja \
  postgresql-doc-15 >/dev/null 2>&1) ||
  { echo "link_fidelity: apt-get download of the other trees failed" >&2; exit 1; }
for deb in "$work"/gimp-help-ja_*.deb "$work"/lilypond-doc-html-ja_*.deb \
  "$work"/libjlha-java-doc-ja_*.deb "$work"/postgresql-doc-15_*.deb; do
  dpkg-deb -x "$deb" "$work/unpacked"
done
find "$work/unpacked" -type f \( -name '*.html' -o -name '*.htm' \) -print0 |
  xargs -0 sed -i -E 's#(https?:)?//[A-Za-z0-9.-]+\.[A-Za-z]{2,}(:[0-9]+)?#http://127.0.0.1:9#g'
source "$root/bench/local_site.sh"
trap 'stop_local_site; [[ -n "${KEEP:-}" ]] || rm -rf "$work"' EXIT
serve_local_site "$work/unpacked" "$work"
take_log() {
  sleep 0.3
  cp "$site_log" "$1"
  : > "$site_log"
}
for start in mma:usr/share/doc/mma/html/mma.html csound-doc:usr/share/doc/csound-doc/html/index.html \
  gimp-help-ja:usr/share/gimp/2.0/help/ja/index.html \
  lilypond-doc-html-ja:usr/share/doc/lilypond/html/Documentation/web/index.ja.html \
  libjlha-java-doc-ja:usr/share/doc/libjlha-java-doc-ja/api/index.html \
  postgresql-doc-15:usr/share/doc/postgresql-doc-15/html/index.html; do
  name=${start%%:*}
  mkdir -p "$work/crawl-$name" "$work/wget-$name"
  (cd "$work/crawl-$name" && timeout 600 "$cli" search "$site_url/${start#*:}" > /dev/null 2>&1) || true
  take_log "$work/$name.crawl.log"
  (cd "$work/wget-$name" && timeout 600 wget --no-config --no-proxy --no-iri -q -r -l inf "$site_url/${start#*:}") || true
  take_log "$work/$name.wget.log"
  python3 - "$name" "$work/$name.crawl.log" "$work/$name.wget.log" <<'PY'
import sys
from urllib.parse import unquote, urlsplit
name, crawl_log, wget_log = sys.argv[1:]
def pages(log):
    reached = set()
    for line in open(log, encoding="latin-1"):
        fields = line.split()
        if len(fields) < 3 or fields[2] != "200":
            continue
        path = unquote(urlsplit(fields[1]).path, encoding="latin-1")
        if path.endswith((".html", ".htm", "/")):
            reached.add(path)
    return reached
crawl, wget = pages(crawl_log), pages(wget_log)
missed = sorted(wget - crawl)
print(f"{name}: wget -r reaches {len(wget)} pages, tunehound-cli {len(crawl & wget)} of them "
      f"and {len(crawl - wget)} more" + (f"; missed: {' '.join(missed[:5])}" if missed else ""))
PY
done
