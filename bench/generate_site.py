#!/usr/bin/env python3
"""Writes the benchmarks' generated site into DIRECTORY: pages p0.html to p{PAGES-1}.html
and MIDI files m0.mid to m{MIDIS-1}.mid. Page i links to pages 2i+1 and 2i+2 (a binary
tree over every page) and, below MIDIS, to MIDI file i; each MIDI file is 22 bytes (a
header chunk and an empty track).

Usage: generate_site.py DIRECTORY PAGES MIDIS
"""
import os
import sys

site, pages, midis = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(site, exist_ok=True)
midi = (b"MThd" + bytes([0, 0, 0, 6, 0, 0, 0, 1, 0, 96]) +
        b"MTrk" + bytes([0, 0, 0, 4, 0, 0xFF, 0x2F, 0]))
for i in range(pages):
    links = [f'<a href="p{c}.html">Page {c}</a>' for c in (2 * i + 1, 2 * i + 2) if c < pages]
    if i < midis:
        links.append(f'<a href="m{i}.mid">Song {i}</a>')
    body = "<html><body>\n" + "\n".join(links) + "\n" + "<p>text</p>\n" * 40 + "</body></html>\n"
    with open(os.path.join(site, f"p{i}.html"), "w") as page:
        page.write(body)
for i in range(midis):
    with open(os.path.join(site, f"m{i}.mid"), "wb") as song:
        song.write(midi)
