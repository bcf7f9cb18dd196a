#!/usr/bin/env bash
# Peak resident memory of `tunehound-cli play` on a large format-1 file (64 tracks of
# 1000 events, about 250 KiB) with the log MIDI backend. Aim: under 40 MB.
# Usage: bench/play_memory.sh [path to tunehound-cli]   (default build/tunehound-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build/tunehound-cli}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Division 960 with one-tick deltas: every wait converts to 0 ms, so the song plays in
# one firing and the run measures loading and sending, not the music's length.
python3 - <<'PYTHON'
import struct
tracks = []
for number in range(64):
    channel = number % 16
    events = bytearray()
    for i in range(499):
        events += bytes([0x01, 0x90 | channel, 0x30 + i % 40, 0x40])   # delta 1, note-on
        events += bytes([0x01, 0x80 | channel, 0x30 + i % 40, 0x40])   # delta 1, note-off
    events += bytes([0x01, 0xB0 | channel, 0x07, 0x64])                # delta 1, volume
    events += bytes([0x00, 0xFF, 0x2F, 0x00])                          # end of track
    tracks.append(b'MTrk' + struct.pack('>I', len(events)) + events)
header = b'MThd' + struct.pack('>IHHH', 6, 1, len(tracks), 960)
with open('0000_large.mid', 'wb') as out:
    out.write(header + b''.join(tracks))
PYTHON

size=$(stat -c %s 0000_large.mid)
TUNEHOUND_MIDI_OUT=log:"$work/midi.log" /usr/bin/time -v "$cli" play 0000_large.mid \
  >"$work/out.txt" 2>"$work/time.txt"
peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
sent=$(grep -c ' short ' "$work/midi.log" || true)
echo "play_memory: file $size bytes, $sent short messages sent, peak resident ${peak} KiB ($((peak / 1024)) MiB)"
if grep -q '^message:' "$work/out.txt"; then
  echo "play_memory: the player reported:"; grep '^message:' "$work/out.txt"
fi
