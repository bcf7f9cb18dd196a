#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves a small site of Japanese MIDI pages on a free port of 127.0.0.1 for
scripts/screenshot, every answer held back a little so that a picture finds the window in
the middle of its search. Prints the site's URL, then serves until it is ended.

usage: screenshot_site.py [DELAY_SECONDS]
"""
import http.server
import struct
import sys
import time

DELAY = float(sys.argv[1]) if len(sys.argv) > 1 else 0.5

# Each page of the site, with its songs: the file name and the link's text.
PAGES = {
    "douyou": ("日本の童謡・唱歌", [
        ("sakura", "さくらさくら"), ("furusato", "ふるさと"), ("akatonbo", "赤とんぼ"),
        ("haruno_ogawa", "春の小川"), ("oborozukiyo", "朧月夜"), ("momiji", "紅葉"),
        ("tsuki_no_sabaku", "月の沙漠"), ("nanatsu_no_ko", "七つの子")]),
    "classic": ("クラシック名曲集", [
        ("kojo_no_tsuki", "荒城の月"), ("hana", "花（滝廉太郎）"), ("canon", "カノン"),
        ("jupiter", "木星"), ("moonlight", "月光ソナタ"), ("gymnopedie", "ジムノペディ第1番")]),
    "original": ("オリジナル曲の部屋", [
        ("yuuyake", "夕焼けの帰り道"), ("natsu_matsuri", "夏祭りの夜"), ("hoshi", "星降る丘で"),
        ("umi", "海へ続く坂道"), ("yuki", "初雪のワルツ")]),
    "game": ("ゲーム音楽アレンジ", [
        ("field", "草原のテーマ"), ("castle", "お城のテーマ"), ("battle", "戦闘のテーマ"),
        ("ending", "エンディング")]),
}


def song_bytes(number, title):
    """A format-0 song of its own: a track name and one note, so no two are alike."""
    name = title.encode("utf-8")
    events = (b"\x00\xff\x03" + bytes([len(name)]) + name +
              bytes([0, 0x90, 60 + number % 24, 0x60, 0x60, 0x80, 60 + number % 24, 0]) +
              b"\x00\xff\x2f\x00")
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) +
            b"MTrk" + struct.pack(">I", len(events)) + events)


def page_html(title, body):
    return ("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
            f"<title>{title}</title></head>\n<body>\n<h1>{title}</h1>\n{body}\n</body></html>\n")


def build_site():
    files = {}
    index = ["<p>MIDIで楽しむ音楽のページです。曲名をクリックすると再生できます。</p>", "<ul>"]
    number = 0
    for folder, (heading, songs) in PAGES.items():
        index.append(f'<li><a href="/{folder}/">{heading}</a></li>')
        lines = [f"<p>{heading}のMIDIファイルです。ご自由にお聴きください。</p>", "<ul>"]
        for name, title in songs:
            lines.append(f'<li><a href="{name}.mid">{title}</a></li>')
            files[f"/{folder}/{name}.mid"] = ("audio/midi", song_bytes(number, title))
            number += 1
        lines += ["</ul>", '<p><a href="/">トップへ戻る</a></p>']
        files[f"/{folder}/"] = ("text/html; charset=utf-8", page_html(heading, "\n".join(lines)).encode())
    index += ["</ul>", "<p>リンク集: <a href=\"/links.html\">MIDIリンク</a></p>"]
    files["/"] = ("text/html; charset=utf-8", page_html("MIDIの部屋へようこそ", "\n".join(index)).encode())
    links = "\n".join(f'<a href="/{folder}/">{heading}</a><br>' for folder, (heading, _) in PAGES.items())
    files["/links.html"] = ("text/html; charset=utf-8", page_html("MIDIリンク集", links).encode())
    return files


FILES = build_site()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        time.sleep(DELAY)
        kind, body = FILES.get(self.path, ("text/plain", b"not found"))
        self.send_response(200 if self.path in FILES else 404)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
server.serve_forever()
