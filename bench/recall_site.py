#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the site of bench/recall.sh: two users' MIDI pages on one host, in the link habits of
the personal pages of the late 1990s and 2000s, over real MIDI files.

Usage: recall_site.py SITE_DIR BASE_URL SONG...   (at least 60 songs, all different)
The first 59 songs are reachable by every crawler that reads links as a browser does; the
60th stands in a directory robots.txt excludes. Prints the number of reachable songs."""
import os
import shutil
import sys

site, base = sys.argv[1], sys.argv[2]
songs = sys.argv[3:]
if len(songs) < 60:
    sys.exit("recall_site: 60 songs are needed")

SJIS_HEAD = ('<HTML><HEAD><META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=Shift_JIS">'
             '<TITLE>{}</TITLE></HEAD>\n')
UTF8_HEAD = '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>{}</title></head>\n'
GIF = bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b")

placed = []


def song(path):
    """Copies the next song to path (relative to the site) and returns path."""
    source = songs[len(placed)]
    target = os.path.join(site, path.lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target)
    placed.append(path)
    return path


def page(path, text, encoding="utf-8"):
    target = os.path.join(site, path.lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as out:
        out.write(text.encode(encoding))


def gif(path):
    target = os.path.join(site, path.lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as out:
        out.write(GIF)


host = base.split("//", 1)[1]

page("/robots.txt", "User-agent: *\nDisallow: /~bob/private/\n", "ascii")
page("/index.html", UTF8_HEAD.format("MIDIリンク集") +
     '<body><h1>MIDIリンク集</h1>\n'
     '<ul><li><a href="/~alice/">ありすの部屋</a>\n'
     '<li><a href=/~bob/midi/>Bob\'s MIDI</a>\n'
     '<li><a href="/~carol/">閉鎖しました</a></ul>\n'       # a dead link
     '</body></html>\n')

# Alice: Shift_JIS, frames, upper-case unquoted markup, background music.
page("/~alice/index.html", SJIS_HEAD.format("ありすの部屋") +
     '<FRAMESET COLS="180,*">\n<FRAME SRC=menu.html NAME=menu>\n'
     "<FRAME SRC='top.html' NAME=main>\n"
     '<NOFRAMES>フレーム対応ブラウザでどうぞ</NOFRAMES></FRAMESET></HTML>\n', "cp932")
page("/~alice/menu.html", SJIS_HEAD.format("メニュー") +
     '<BODY BGCOLOR=#FFEEFF>\n'
     '<A HREF=midi/ TARGET=main>ＭＩＤＩ</A><BR>\n'
     '<A Href = "game/" target = main>ゲーム音楽</A><BR>\n'
     "<a href='../~alice/old.htm' target='main'>昔の曲</a><BR>\n"
     '<a href="/~bob/midi/">ボブさん</a><BR>\n'
     '<a href="mailto:alice@example.com">メール</a><BR>\n'
     '<a href="javascript:history.back()">戻る</a>\n'
     '</BODY></HTML>\n', "cp932")
song("/~alice/bgm/top.mid")
song("/~alice/bgm/top2.mid")
page("/~alice/top.html", SJIS_HEAD.format("トップ") +
     '<BODY>\n<BGSOUND SRC="bgm/top.mid" LOOP=INFINITE>\n'
     '<EMBED SRC=bgm/top2.mid AUTOSTART=TRUE HIDDEN=TRUE>\n' +
     '<CENTER><FONT SIZE=+2>ようこそ！</FONT></CENTER>\n'
     '<IFRAME SRC="news.html" WIDTH=300 HEIGHT=100></IFRAME>\n'
     '</BODY></HTML>\n', "cp932")
page("/~alice/news.html", SJIS_HEAD.format("新着") +
     '<BODY>新着：<A HREF="midi/#new" TARGET=_top>春の歌</A>を追加しました</BODY></HTML>\n', "cp932")

rows = []
for number in range(1, 10):
    path = song(f"/~alice/midi/{number:02d}.mid")
    name = os.path.basename(path)
    habit = number % 4
    if habit == 0:
        rows.append(f'<TR><TD><A HREF={name}><FONT COLOR=red><B>曲その{number}</B></FONT></A></TD></TR>')
    elif habit == 1:
        rows.append(f"<TR><TD><a href='{name}' target='_blank'>曲その{number}</a></TD></TR>")
    elif habit == 2:
        rows.append(f'<tr><td><A\nHREF="{name}"\n>曲その\n{number}</A></td></tr>')
    else:
        rows.append(f'<tr><td><a href="{name}#play">曲その{number}</a></td></tr>')
upper = os.path.basename(song("/~alice/midi/SPRING.MID"))
rows.append(f'<TR><TD><A HREF="{upper}">春（大文字）</A></TD></TR>')
song("/~alice/midi/sub/winter.mid")
rows.append('<TR><TD><A HREF="sub/winter.mid">冬</A></TD></TR>')
song("/~alice/midi/files/cgi.mid")
rows.append('<TR><TD><A HREF="dl.cgi?file=cgi.mid&amp;mode=dl">ダウンロード</A></TD></TR>')
rows.append('<TR><TD><A HREF="../bgm/top.mid">トップの曲</A></TD></TR>')   # linked again
rows.append('<TR><TD><A HREF="gone.mid">消えた曲</A></TD></TR>')          # a dead link
area1 = os.path.basename(song("/~alice/midi/area1.mid"))
area2 = os.path.basename(song("/~alice/midi/area2.mid"))
gif("/~alice/midi/menu.gif")
page("/~alice/midi/index.html", SJIS_HEAD.format("ＭＩＤＩ") +
     '<BODY><A NAME=new></A>\n<TABLE BORDER=1>\n' + "\n".join(rows) + '\n</TABLE>\n'
     '<IMG SRC="menu.gif" USEMAP="#songs">\n<MAP NAME="songs">\n'
     f'<AREA SHAPE=rect COORDS="0,0,10,10" HREF="{area1}" ALT="エリアの曲">\n'
     f"<AREA SHAPE=rect COORDS='10,0,20,10' HREF='{area2}'>\n</MAP>\n"
     '<!-- 準備中 <A HREF="secret.mid">ひみつ</A> -->\n'
     '<SCRIPT>document.write(\'<A HREF="js.mid">JS</A>\');</SCRIPT>\n'
     '<A HREF="sub/deep/list.html">もっと</A>\n'
     '</BODY></HTML>\n', "cp932")
song("/~alice/midi/deep1.mid")
song("/~alice/midi/deep2.mid")
page("/~alice/midi/sub/deep/list.html", SJIS_HEAD.format("奥") +
     '<BODY><A HREF="../../deep1.mid">奥の曲1</A><BR>\n'
     '<A HREF="../../../../~alice/midi/deep2.mid">奥の曲2</A><BR>\n'
     '<A HREF="./../../index.html">戻る</A></BODY></HTML>\n', "cp932")

game = [os.path.basename(song(f"/~alice/game/music/g{n}.mid")) for n in range(1, 7)]
page("/~alice/game/index.html", SJIS_HEAD.format("ゲーム音楽").replace(
    "</HEAD>", f'<BASE HREF="{base}/~alice/game/music/"></HEAD>') +
     '<BODY>\n' + "\n".join(f'<A HREF="{g}">ステージ{i + 1}</A><BR>' for i, g in enumerate(game)) +
     '\n<A HREF="../../index.html">ホーム</A>\n</BODY></HTML>\n', "cp932")
for n in range(1, 4):
    song(f"/~alice/old/o{n}.mid")
page("/~alice/old.htm", SJIS_HEAD.format("昔の曲") +
     '<BODY><A NAME=top></A>\n'
     '<A HREF="old/o1.mid">その1</A> <A HREF="#top">上へ</A><BR>\n'
     f'<A HREF="HTTP://{host.upper()}/~alice/old/o2.mid">その2</A><BR>\n'
     '<A HREF="/~alice/old/o3.mid ">その3</A><BR>\n'
     '<A HREF="../~alice/midi/index.html#list">ＭＩＤＩへ</A>\n'
     '</BODY></HTML>\n', "cp932")

# Bob: UTF-8, modern-ish markup, several pages of songs.
bob = [os.path.basename(song(f"/~bob/midi/b{n:02d}.mid")) for n in range(1, 25)]
gif("/~bob/midi/note.gif")
items = []
for i, name in enumerate(bob):
    if i % 5 == 0:
        items.append(f'<li><a href="{name}"><img src="note.gif" alt="♪ ノート{i}"></a>')
    elif i % 5 == 1:
        items.append(f'<li><a href="{name}"><img src="note.gif"></a>')     # titled by its file name
    elif i % 5 == 2:
        items.append(f'<li><a class=song href={name}>曲 &amp; 歌 {i}</a>')
    else:
        items.append(f'<li><a href="{name}" title="song">Song <b>{i}</b></a>')
page("/~bob/midi/index.html", UTF8_HEAD.format("Bob's MIDI") +
     '<body><ul>\n' + "\n".join(items) + '\n</ul>\n'
     '<p><a href="list2.html?page=2&amp;sort=name">次のページ</a>\n'
     '<p><a href="/~bob/private/">非公開</a>\n'
     '</body></html>\n')
for n in range(1, 9):
    song(f"/~bob/midi/more/m{n}.mid")
page("/~bob/midi/list2.html", UTF8_HEAD.format("Bob's MIDI 2") +
     '<body>\n'
     '<a href="more/m1.mid">M1</a>\n'
     '<a href="/~bob/midi/more/m2.mid">M2</a>\n'
     f'<a href="{base}/~bob/midi/more/m3.mid">M3</a>\n'
     f'<a href="//{host}/~bob/midi/more/m4.mid">M4</a>\n'
     '<audio controls src="more/m5.mid"></audio>\n'
     '<audio controls><source src="more/m6.mid" type="audio/midi"></audio>\n'
     '<embed src="more/m7.mid" hidden="true">\n'
     '<iframe src="more/list3.html"></iframe>\n'
     '<a href="index.html">戻る</a></body></html>\n')
page("/~bob/midi/more/list3.html", UTF8_HEAD.format("Bob's MIDI 3") +
     '<body><a href=\'m8.mid\'>M8</a> <a href="../b01.mid">B1 again</a></body></html>\n')
reachable = len(placed)
song("/~bob/private/secret.mid")
page("/~bob/private/index.html", UTF8_HEAD.format("private") +
     '<body><a href="secret.mid">secret</a></body></html>\n')
print(reachable)
