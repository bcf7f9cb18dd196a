#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The reference browser model of bench/link_fidelity.sh: every link a browser follows on each
page of an HTML tree, found by Python's html.parser and resolved with urllib.parse.urljoin.

Usage: link_reference.py TREE BASE_URL [BYTES] < PAGES
PAGES lists the tree's pages, one path relative to TREE a line; each page is read as served
at BASE_URL/path, its first BYTES bytes only when BYTES is given. Prints one line per link, "page URL<TAB>link URL", in page order; links
to schemes other than http and https are left out. The link URLs are normalised as the
crawler's lists keep them: scheme and host in lower case, the default port dropped, an empty
path as "/", dot segments removed, the fragment cut."""
import sys
from html.parser import HTMLParser
from urllib.parse import urljoin, urlsplit, urlunsplit

LINKS = {"a": "href", "area": "href", "frame": "src", "iframe": "src",
         "bgsound": "src", "embed": "src", "audio": "src", "source": "src"}


def remove_dot_segments(path):
    output = []
    for segment in path.split("/"):
        if segment == "..":
            if len(output) > 1:
                output.pop()
        elif segment != ".":
            output.append(segment)
    if path.split("/")[-1] in (".", ".."):
        output.append("")
    return "/".join(output)


def normalise(url):
    parts = urlsplit(url)
    if parts.scheme not in ("http", "https") or not parts.hostname:
        return None
    host = parts.netloc.rsplit("@", 1)[-1].lower()
    default = ":80" if parts.scheme == "http" else ":443"
    if host.endswith(default):
        host = host[: -len(default)]
    if host.endswith(":"):
        host = host[:-1]
    userinfo = parts.netloc.rsplit("@", 1)[0] + "@" if "@" in parts.netloc else ""
    path = remove_dot_segments(parts.path) or "/"
    return urlunsplit((parts.scheme, userinfo + host, path, parts.query, ""))


class Links(HTMLParser):
    def __init__(self, url):
        super().__init__(convert_charrefs=True)
        self.base = url
        self.based = False
        self.found = []

    def handle_starttag(self, tag, attrs):
        values = dict(attrs)
        if tag == "base" and not self.based and values.get("href") is not None:
            self.based = True
            resolved = normalise(urljoin(self.base, values["href"].strip()))
            if resolved:
                self.base = resolved
        name = LINKS.get(tag)
        if name and values.get(name) is not None:
            value = "".join(c for c in values[name].strip() if c not in "\t\r\n")
            resolved = normalise(urljoin(self.base, value))
            if resolved:
                self.found.append(resolved)

    handle_startendtag = handle_starttag


def main():
    tree, base = sys.argv[1], sys.argv[2].rstrip("/")
    limit = int(sys.argv[3]) if len(sys.argv) > 3 else -1
    # Bytes out as they came in: each character stands for one byte of the page.
    out = open(sys.stdout.fileno(), "w", encoding="latin-1", errors="replace", newline="\n")
    for line in sys.stdin:
        path = line.rstrip("\n")
        url = f"{base}/{path}"
        with open(f"{tree}/{path}", "rb") as page:
            text = page.read(limit).decode("latin-1")   # bytes kept as they are, one char each
        parser = Links(url)
        parser.feed(text)
        parser.close()
        for link in parser.found:
            out.write(f"{url}\t{link}\n")


main()
