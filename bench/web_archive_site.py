#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A local web archive of three personal MIDI sites of the years around 2001, served as a
web archive serves its captures, for bench/web_archive.sh.

Usage: web_archive_site.py ADDRESS PORT LOG EXPECTED SONG...   (44 songs of different bytes)

Every capture is /web/<14-digit timestamp><modifier>/<original URL>. A page's links are
rewritten to captures at the page's own time, with the modifier a browser's request would
carry (fw_ for frames, oe_ for embedded sounds and objects, im_ for images); a timestamp
that is no capture of that URL is answered with a redirect to the nearest capture, as a
song captured a few seconds after its page is. Before each page's own bytes the archive
writes its script include (over a kilobyte, a <script charset="utf-8"> in it), after its
<body> its toolbar, at its end an insert; the toolbar links the archive's own pages (an
endless tree of calendars, details, search and login) and the page's captures at other
times. The sites:
  www.site1.jp/~taro/       Shift_JIS; a frameset, a background sound, an image map; its
                            song page captured twice, the later one with two songs more
  www2.site2.ne.jp/hanako/  EUC-JP, declared only after the archive's include; an embedded
                            sound; its song list captured twice unchanged; an old page
                            whose meta refresh leads to the page of 6 songs found nowhere else
  members.site3.com/~john/  Latin-1, captured later; object and embed sounds; a song the
                            archive met as a redirect, served as its "Got an HTTP 302 response
                            at crawl time" page linking the song's own capture; links to the
                            other sites, which lead to their later captures
Each request is logged to LOG as a line: the path, the status, and what was served
(capture, song, redirect, notice, archive, missing). EXPECTED receives, as JSON, each
song file's expected title and the pages the search may read."""
import bisect
import http.server
import json
import re
import sys
import urllib.parse

address, port, log_path, expected_path = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
song_files = sys.argv[5:]
assert len(song_files) == 44, "44 songs are needed"
songs = [open(path, "rb").read() for path in song_files]

SITE1 = "http://www.site1.jp/~taro/"
SITE2 = "http://www2.site2.ne.jp/hanako/"
SITE3 = "http://members.site3.com/~john/"

captures = {}   # original URL -> sorted [(timestamp, kind, payload)]
titles = {}     # song number -> the title its link gives it, UTF-8


def capture(original, timestamp, kind, payload):
    captures.setdefault(original, []).append((timestamp, kind, payload))
    captures[original].sort(key=lambda c: c[0])


def page(original, timestamp, html, charset):
    capture(original, timestamp, "page", html.encode(charset))


def song(original, timestamps, number, title):
    for timestamp in timestamps:
        capture(original, timestamp, "song", songs[number])
    titles[number] = title


def sjis_page(title, body):
    return ('<html><head><meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">'
            f"<title>{title}</title></head><body>{body}</body></html>")


# Site 1, captured 2001-03-05 and 2002-06-10; its songs a few seconds after each page.
A1, A2, A3 = "20010305123456", "20020610101010", "20050101000000"
for ts in (A1, A2, A3):
    page(SITE1, ts, '<html><head><meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">'
         "<title>たろうのMIDI</title></head><frameset cols=\"150,*\"><frame src=\"menu.html\" name=\"menu\">"
         '<frame src="main.html" name="main"></frameset><noframes><a href="menu.html">メニュー</a></noframes></html>',
         "shift_jis")
page(SITE1 + "menu.html", A1, sjis_page("メニュー", '<a href="main.html" target="main">トップ</a><br>'
     '<a href="midi.html" target="main">MIDIの部屋</a><br><a href="midi2.html" target="main">地図</a><br>'
     '<a href="link.html" target="main">リンク</a>'), "shift_jis")
page(SITE1 + "main.html", A1, sjis_page("ようこそ", '<bgsound src="welcome.mid" loop="infinite">'
     '<p>ようこそ！</p><a href="midi.html">MIDIの部屋へ</a>'), "shift_jis")
song(SITE1 + "welcome.mid", ["20010305123500"], 0, "welcome.mid")
site1_songs = ["さくらさくら", "ふるさと", "春が来た", "荒城の月", "花", "夕焼け小焼け", "七つの子", "故郷の空",
               "浜辺の歌", "朧月夜"]
for n, title in enumerate(site1_songs, start=1):
    song(SITE1 + f"midi/s{n:02}.mid", ["20010305123510", "20020610101015"], n, title)
for ts, count in ((A1, 8), (A2, 10)):
    page(SITE1 + "midi.html", ts, sjis_page("MIDIの部屋", "<ul>" + "".join(
        f'<li><a href="midi/s{n:02}.mid">{site1_songs[n - 1]}</a>' for n in range(1, count + 1)) +
        '</ul><a href="main.html">戻る</a>'), "shift_jis")
map_titles = ["春の小川", "紅葉", "雪", "村祭"]
page(SITE1 + "midi2.html", A1, sjis_page("地図", '<img src="map.gif" usemap="#m"><map name="m">' + "".join(
    f'<area shape="rect" coords="{i * 10},0,{i * 10 + 9},9" href="midi/k{i}.mid" alt="{t}">'
    for i, t in enumerate(map_titles)) + "</map>"), "shift_jis")
for i, t in enumerate(map_titles):
    song(SITE1 + f"midi/k{i}.mid", ["20010305123520"], 11 + i, t)
page(SITE1 + "link.html", A1, sjis_page("リンク", f'<a href="{SITE2}">はなこのページ</a><br>'
     f'<a href="{SITE3}">John\'s MIDI</a>'), "shift_jis")

# Site 2, captured 2001-04-12 and 2003-01-01: EUC-JP, declared after the archive's include.
B1, B2 = "20010412080000", "20030101000000"


def euc_page(title, body, head=""):
    return ("<html><head>" + head + '<meta http-equiv="Content-Type" content="text/html; charset=EUC-JP">'
            f"<title>{title}</title></head><body>{body}</body></html>")


for ts in (B1, B2):
    page(SITE2, ts, euc_page("はなこのMIDI", '<embed src="top.mid" autostart="true" hidden="true">'
         '<a href="songs.html">童謡</a> <a href="old/">昔のページ</a>'), "euc_jp")
song(SITE2 + "top.mid", ["20010412080010"], 15, "top.mid")
site2_songs = ["赤とんぼ", "紅葉狩り", "月の沙漠", "かなりや", "里の秋", "どんぐりころころ", "しゃぼん玉", "てるてる坊主",
               "雨降りお月さん", "証城寺の狸囃子"]
for ts in (B1, B2):
    page(SITE2 + "songs.html", ts, euc_page("童謡", "<ol>" + "".join(
        f'<li><a href="midi/d{n:02}.mid">{t}</a>' for n, t in enumerate(site2_songs)) + "</ol>"), "euc_jp")
for n, t in enumerate(site2_songs):
    song(SITE2 + f"midi/d{n:02}.mid", ["20010412080020", "20030101000030"], 16 + n, t)
page(SITE2 + "old/", B1, euc_page("移転しました", "<p>移転しました。</p>",
                                  '<meta http-equiv="refresh" content="0; url=../new/">'), "euc_jp")
new_songs = ["ぞうさん", "やぎさんゆうびん", "犬のおまわりさん", "おもちゃのチャチャチャ", "手のひらを太陽に", "たき火"]
page(SITE2 + "new/", "20010412080100", euc_page("新しいページ", "".join(
    f'<a href="n{n}.mid">{t}</a><br>' for n, t in enumerate(new_songs))), "euc_jp")
for n, t in enumerate(new_songs):
    song(SITE2 + f"new/n{n}.mid", ["20010412080110"], 26 + n, t)

# Site 3, captured 2002-11-01: Latin-1, players' sounds, a song met as a redirect; its links
# to the other sites lead to their captures nearest its own time.
C1 = "20021101000000"
site3_songs = ["Café au lait", "Élan vital", "Déjà vu", "Über alles", "Señorita", "Naïve", "Crème brûlée"]
page(SITE3, C1, '<html><head><meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">'
     "<title>John's MIDI</title></head><body>" + "".join(
         f'<a href="tunes/t{n}.mid">{t}</a><br>' for n, t in enumerate(site3_songs)) +
     '<object data="tunes/obj.mid" type="audio/midi"></object><embed src="tunes/emb.mid">'
     f'<a href="download.html">Downloads</a> <a href="{SITE1}">Taro</a> <a href="{SITE1}midi.html">Taro\'s songs</a> '
     f'<a href="{SITE2}">Hanako</a></body></html>', "latin_1")
for n, t in enumerate(site3_songs):
    song(SITE3 + f"tunes/t{n}.mid", ["20021101000005"], 32 + n, t)
song(SITE3 + "tunes/obj.mid", ["20021101000006"], 39, "obj.mid")
song(SITE3 + "tunes/emb.mid", ["20021101000007"], 40, "emb.mid")
page(SITE3 + "download.html", C1, '<html><head><meta charset="iso-8859-1"></head><body>'
     '<a href="dl/song41.mid">Garçon</a><br><a href="tunes/x42.MID">Noël</a><br>'
     '<a href="tunes/x43.midi">Zoë</a><br><a href="tunes/emb.mid">The tune</a></body></html>', "latin_1")
capture(SITE3 + "dl/song41.mid", "20021101000010", "redirect", SITE3 + "files/song41.mid")
song(SITE3 + "files/song41.mid", ["20021101000011"], 41, "Garçon")
song(SITE3 + "tunes/x42.MID", ["20021101000012"], 42, "Noël")
song(SITE3 + "tunes/x43.midi", ["20021101000013"], 43, "Zoë")

# The page versions captured, but the one only the toolbar links.
readable = sorted(f"{o} {ts}" for o, cs in captures.items() for ts, kind, _ in cs if kind == "page" and ts != A3)
with open(expected_path, "w") as out:
    json.dump({"titles": {str(n): t for n, t in titles.items()}, "pages": readable}, out, ensure_ascii=False)

INCLUDE = ('<script src="/_static/js/bundle-playback.js?v=1" charset="utf-8"></script>\n'
           '<script type="text/javascript">\n' + "  __wm.init(\"/web\");\n" * 60 + "</script>\n"
           '<link rel="stylesheet" type="text/css" href="/_static/css/banner-styles.css?v=1" />\n'
           "<!-- End Wayback Rewrite JS Include -->\n").encode()
MODIFIERS = {b"frame": "fw_", b"iframe": "if_", b"img": "im_", b"embed": "oe_", b"bgsound": "oe_",
             b"object": "oe_", b"script": "js_", b"link": "cs_"}
ATTRIBUTE = re.compile(rb'(<(\w+)[^>]*?\s(?:href|src|data)\s*=\s*")([^"]*)(")', re.I)
REFRESH = re.compile(rb'(content="\d+;\s*url=)([^"]*)(")', re.I)


def toolbar(original, timestamp):
    times = [c[0] for c in captures.get(original, [])]
    links = [f'<a href="/web/{timestamp[:4]}*/{original}">calendar</a>', f'<a href="/web/*/{original}*">all</a>',
             f'<a href="/details/{urllib.parse.urlsplit(original).hostname}">details</a>',
             '<a href="/about/">about</a>', '<a href="/account/login">log in</a>',
             f'<a href="/search?query={urllib.parse.quote(original)}">search</a>']
    links += [f'<a href="/web/{t}/{original}">{t}</a>' for t in times if t != timestamp]
    return ("<!-- BEGIN WAYBACK TOOLBAR INSERT -->\n<div id=\"wm-ipp\">" + " ".join(links) +
            "</div>\n<!-- END WAYBACK TOOLBAR INSERT -->").encode()


def rewrite(html, original, timestamp):
    """The page's links as captures at its own time, with the archive's blocks around it."""
    def absolute(link):
        text = link.decode("latin_1")
        if text.startswith(("mailto:", "javascript:", "#")):
            return link
        return f"/web/{timestamp}{{}}/{urllib.parse.urljoin(original, text)}".encode("latin_1")

    def attribute(match):
        target = absolute(match.group(3))
        modifier = MODIFIERS.get(match.group(2).lower(), "")
        return match.group(1) + target.replace(b"{}", modifier.encode()) + match.group(4)

    html = ATTRIBUTE.sub(attribute, html)
    html = REFRESH.sub(lambda m: m.group(1) + absolute(m.group(2)).replace(b"{}", b"") + m.group(3), html)
    return decorate(html, original, timestamp)


def decorate(html, original, timestamp):
    body = re.search(rb"<body[^>]*>", html, re.I)
    bar = toolbar(original, timestamp)
    if body:
        html = html[:body.end()] + bar + html[body.end():]
    ending = html.rfind(b"</html>")
    insert = b'<!-- WB Insert --><a href="/about/terms">terms</a><!-- End WB Insert -->'
    html = html[:ending] + insert + html[ending:] if ending >= 0 else html + insert
    return INCLUDE + html


def nearest(original, wanted):
    times = [c[0] for c in captures[original]]
    padded = int((wanted + "0" * 14)[:14])
    at = bisect.bisect_left([int(t) for t in times], padded)
    near = [t for t in times[max(0, at - 1):at + 1]]
    return min(near, key=lambda t: abs(int(t) - padded))


CAPTURE = re.compile(r"^/web/(\d{4,14})([a-z]{2}_)?/(https?://.+)$")


class Archive(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True   # each answer in one write, none held for an ACK
    wbufsize = -1

    def log_message(self, *args):
        pass

    def answer(self, status, kind, body=b"", content_type="text/html", location=None):
        with open(log_path, "a") as log:
            log.write(f"{self.path} {status} {kind}\n")
        self.send_response(status)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def archive_page(self):
        # The archive's own pages: each leads to more of them, without end.
        path = urllib.parse.urlsplit(self.path).path.rstrip("/")
        links = "".join(f'<a href="{path}/{n}">{n}</a> ' for n in range(3))
        links += f'<a href="/web/2001*/{SITE1}">2001</a> <a href="/details/more{len(path)}">more</a>'
        self.answer(200, "archive", f"<html><body>{links}</body></html>".encode())

    def do_GET(self):
        target = urllib.parse.unquote(self.path)
        match = CAPTURE.match(target)
        if target == "/robots.txt":
            return self.answer(404, "missing")
        if not match:
            return self.archive_page()
        timestamp, modifier, original = match.group(1), match.group(2) or "", match.group(3)
        original = urllib.parse.urlunsplit(urllib.parse.urlsplit(original)._replace(
            netloc=urllib.parse.urlsplit(original).netloc.lower()))
        if original not in captures:
            return self.answer(404, "missing", b"<html><body>Not in the archive.</body></html>")
        found = {c[0]: c for c in captures[original]}.get(timestamp)
        if not found:
            near = nearest(original, timestamp)
            return self.answer(302, "redirect", location=f"/web/{near}{modifier}/{original}")
        _, kind, payload = found
        if kind == "song":
            return self.answer(200, "song", payload, "audio/midi")
        if kind == "redirect":
            notice = (f"<html><body><p>Got an HTTP 302 response at crawl time</p><p>Redirecting to...</p>"
                      f'<p><a href="/web/{timestamp}/{payload}">{payload}</a></p></body></html>').encode()
            return self.answer(200, "notice", decorate(notice, original, timestamp))
        body = payload if modifier == "id_" else rewrite(payload, original, timestamp)
        return self.answer(200, f"capture {original} {timestamp}", body)


server = http.server.ThreadingHTTPServer((address, port), Archive)
server.daemon_threads = True
print("ready", flush=True)
server.serve_forever()
