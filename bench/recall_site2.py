#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the second site of bench/recall.sh under SITE_DIR/~mika/: the habits of personal
MIDI pages that a crawler reading only a href misses. Songs packed in an LHA and a ZIP
archive with Shift_JIS member names, a RIFF MIDI file (.rmi), links written by scripts
(window.open, document.write, onclick), a player's <object data> and <param>, paths written
with backslashes, an index page over 1 MiB with songs at its end, a /mp3_midi/ directory,
EUC-JP pages, and a download.php that answers a song with Content-Disposition.

Usage: recall_site2.py SITE_DIR BASE_URL SONG...   (at least 30 songs, all different)
Prints one line per song of the site as a crawler should keep it: its SHA-256, a tab, its
habit (the bytes of a .rmi are its RIFF file, a packed song's its member's)."""
import hashlib
import os
import struct
import sys
import zipfile

site, base = sys.argv[1], sys.argv[2]
songs = iter(sys.argv[3:])
if len(sys.argv) - 3 < 30:
    sys.exit("recall_site2: 30 songs are needed")

EUC_HEAD = ('<HTML><HEAD><META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=EUC-JP">'
            '<TITLE>{}</TITLE></HEAD>\n')
SJIS_HEAD = ('<HTML><HEAD><META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=Shift_JIS">'
             '<TITLE>{}</TITLE></HEAD>\n')
found = []


def next_song():
    with open(next(songs), "rb") as f:
        return f.read()


def write(path, data):
    target = os.path.join(site, path.lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as out:
        out.write(data)


def keep(data, habit):
    found.append((hashlib.sha256(data).hexdigest(), habit))
    return data


def song(path, habit):
    write(path, keep(next_song(), habit))
    return os.path.basename(path)


def page(path, text, encoding):
    write(path, text.encode(encoding))


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lha(members):
    """Level-0 headers, method -lh0- (stored), names in Shift_JIS with "\\" separators."""
    out = b""
    for name, data in members:
        body = (b"-lh0-" + struct.pack("<III", len(data), len(data), 0x5A210000) +
                bytes([0x20, 0, len(name)]) + name + struct.pack("<H", crc16(data)))
        out += bytes([len(body), sum(body) & 0xFF]) + body + data
    return out + b"\0"


def dos_zip(path, members):
    """Names in Shift_JIS without the UTF-8 flag, made on MS-DOS, as Japanese Windows made them."""
    target = os.path.join(site, path.lstrip("/"))
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name.encode("cp932").decode("cp437"))
            info.create_system = 0
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)


def riff(smf):
    chunk = b"data" + struct.pack("<I", len(smf)) + smf + (b"\0" if len(smf) % 2 else b"")
    form = b"RMID" + chunk
    return b"RIFF" + struct.pack("<I", len(form)) + form


# The archives ("一括ダウンロード"): a folder name, members whose second bytes are "\".
lzh = [(f"曲集\\{name}".encode("cp932"), keep(next_song(), "in an LHA archive"))
       for name in ("ソナタ.mid", "表題曲.mid", "能楽.mid")]
write("/~mika/pack/midi.lzh", lha(lzh + [("曲集\\readme.txt".encode("cp932"), b"readme")]))
os.makedirs(os.path.join(site, "~mika/pack"), exist_ok=True)
dos_zip("/~mika/pack/songs.zip", [(f"歌\\{name}", keep(next_song(), "in a ZIP archive"))
                                  for name in ("十五夜.mid", "さくら.mid", "予感.kar")])
write("/~mika/rmi/canon.rmi", keep(riff(next_song()), "a RIFF MIDI file"))
write("/~mika/files/etude.bin", keep(next_song(), "download.php with Content-Disposition"))

scripted = [song(f"/~mika/js/s{n}.mid", "written by a script") for n in range(1, 5)]
players = [song("/~mika/player/welcome.mid", "object data"),
           song("/~mika/player/param.mid", "param inside an object")]
backslashed = [song(f"/~mika/win/midi/w{n}.mid", "a backslash path") for n in range(1, 3)]
mp3dir = [song(f"/~mika/mp3_midi/t{n}.mid", "under /mp3_midi/") for n in range(1, 3)]
big = [song(f"/~mika/all/a{n}.mid", "past 256 KiB of a big index") for n in range(1, 4)]
euc = [song(f"/~mika/euc/e{n}.mid", "on an EUC-JP page") for n in range(1, 3)]

page("/~mika/index.html", SJIS_HEAD.format("みかのMIDI") +
     '<BODY>\n<A HREF="pack/">一括ダウンロード</A><BR>\n'
     '<A HREF="rmi/canon.rmi">カノン（RMI）</A><BR>\n'
     '<A HREF="download.php?id=7">練習曲</A><BR>\n'
     '<A HREF="js/">スクリプトの曲</A><BR>\n'
     '<A HREF="player/">プレーヤー</A><BR>\n'
     '<A HREF="win\\index.html">Windowsの曲</A><BR>\n'
     '<A HREF="mp3_midi/">mp3とMIDI</A><BR>\n'
     '<A HREF="all/index.html">全曲一覧</A><BR>\n'
     '<A HREF="euc/">EUCのページ</A>\n</BODY></HTML>\n', "cp932")
page("/~mika/pack/index.html", SJIS_HEAD.format("一括") +
     '<BODY><A HREF="midi.lzh">LHA で一括</A> <A HREF="songs.zip">ZIP で一括</A></BODY></HTML>\n',
     "cp932")
page("/~mika/js/index.html", SJIS_HEAD.format("スクリプト") +
     '<BODY>\n<SCRIPT LANGUAGE="JavaScript"><!--\n'
     f"function play(f) {{ window.open(f, 'player'); }}\n"
     f"document.write('<A HREF=\"{scripted[0]}\">ひとつめ</A>');\n"
     f"// play('old.mid');\n"
     '//--></SCRIPT>\n'
     f"<A HREF=\"javascript:play('{scripted[1]}')\">ふたつめ</A>\n"
     f"<INPUT TYPE=button VALUE=\"みっつめ\" onClick=\"location.href='{scripted[2]}'\">\n"
     f"<IMG SRC=\"note.gif\" onMouseOver=\"play(&quot;{scripted[3]}&quot;)\">\n"
     '</BODY></HTML>\n', "cp932")
page("/~mika/player/index.html", SJIS_HEAD.format("プレーヤー") +
     f'<BODY>\n<OBJECT DATA="{players[0]}" TYPE="audio/midi" WIDTH=200 HEIGHT=40></OBJECT>\n'
     '<OBJECT CLASSID="clsid:22D6F312-B0F6-11D0-94AB-0080C74C7E95" WIDTH=200 HEIGHT=40>\n'
     f'<PARAM NAME="FileName" VALUE="{players[1]}"><PARAM NAME="AutoStart" VALUE="true">\n'
     '</OBJECT>\n</BODY></HTML>\n', "cp932")
page("/~mika/win/index.html", SJIS_HEAD.format("Windows") +
     f'<BODY><A HREF="midi\\{backslashed[0]}">その1</A> '
     f'<A HREF="..\\win\\midi\\{backslashed[1]}">その2</A></BODY></HTML>\n', "cp932")
page("/~mika/mp3_midi/index.html", SJIS_HEAD.format("mp3とMIDI") +
     '<BODY>' + " ".join(f'<A HREF="{name}">曲{i}</A>' for i, name in enumerate(mp3dir, 1)) +
     '</BODY></HTML>\n', "cp932")
rows = "".join(f'<TR><TD>曲 {n:05d}</TD><TD>（準備中）</TD></TR>\n' for n in range(40000))
page("/~mika/all/index.html", SJIS_HEAD.format("全曲一覧") + '<BODY><TABLE>\n' + rows +
     "".join(f'<TR><TD><A HREF="{name}">新曲{i}</A></TD></TR>\n' for i, name in enumerate(big, 1)) +
     '</TABLE></BODY></HTML>\n', "cp932")
page("/~mika/euc/index.html", EUC_HEAD.format("EUCのページ") +
     '<BODY>' + " ".join(f'<A HREF="{name}">春の歌{i}</A>' for i, name in enumerate(euc, 1)) +
     '</BODY></HTML>\n', "euc-jp")
for habit_hash, habit in found:
    print(f"{habit_hash}\t{habit}")
