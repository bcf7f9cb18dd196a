#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak resident memory of `tunehound-cli play` with the log MIDI backend on two large
# format-1 files: 64 tracks of 1000 events, about 250 KiB (aim: under 40 MB), and 4 MiB of
# 63 tracks of dense notes under running status, some 1.4 million events (aim: at most
# 150 MiB). Each line gives the short messages sent against those the file holds.
# Usage: bench/play_memory.sh [path to tunehound-cli]   (default build/tunehound-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build/tunehound-cli}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PYTHON'
import struct

def smf(tracks, division):
    header = b'MThd' + struct.pack('>IHHH', 6, 1, len(tracks), division)
    return header + b''.join(b'MTrk' + struct.pack('>I', len(t)) + t for t in tracks)

# Division 960 with one-tick deltas: about half a millisecond a tick, so the song lasts
# half a second and the run measures loading and sending, not the music's length.
tracks = []
for number in range(64):
    channel = number % 16
    events = bytearray()
    for i in range(499):
        events += bytes([0x01, 0x90 | channel, 0x30 + i % 40, 0x40])   # delta 1, note-on
        events += bytes([0x01, 0x80 | channel, 0x30 + i % 40, 0x40])   # delta 1, note-off
    events += bytes([0x01, 0xB0 | channel, 0x07, 0x64])                # delta 1, volume
    events += bytes([0x00, 0xFF, 0x2F, 0x00])                          # end of track
    tracks.append(bytes(events))
open('0000_large.mid', 'wb').write(smf(tracks, 960))
counts = open('expected.txt', 'w')
print('0000_large.mid', 64 * 999, file=counts)

# 4 MiB: a tempo track and 63 tracks of notes, each a program change, then notes one tick
# apart under running status, each ended by a note-on of velocity 0: three bytes an event.
# A tempo of 60 ms a quarter note (a tick of 62.5 us) plays the 22000 ticks in 1.4 s.
tracks = [bytes([0x00, 0xFF, 0x51, 0x03, 0x00, 0xEA, 0x60, 0x00, 0xFF, 0x2F, 0x00])]
per_track = (4 * 1024 * 1024 - 14 - 8 * 64 - len(tracks[0])) // 63
total = 0
for number in range(63):
    channel = number % 16
    events = bytearray([0x00, 0xC0 | channel, number % 128, 0x00, 0x90 | channel, 0x30, 0x50])
    notes = (per_track - len(events) - 4) // 6
    for i in range(notes):
        key = 0x30 + (number + i) % 40
        events += bytes([0x01, key, 0x00])                        # delta 1, running: off
        events += bytes([0x01, key + 1, 0x50])                    # delta 1, running: on
    events += bytes([0x00, 0xFF, 0x2F, 0x00])
    tracks.append(bytes(events))
    total += 2 + 2 * notes
open('0001_dense.mid', 'wb').write(smf(tracks, 960))
print('0001_dense.mid', total, file=counts)
PYTHON

# Plays name with the log backend; prints the file's size, the short messages sent against
# the channel events the file holds, and the peak resident memory.
measure() {
  local name=$1 expected
  expected=$(sed -n "s/^$name //p" expected.txt)
  rm -f "$work/midi.log"
  TUNEHOUND_MIDI_OUT=log:"$work/midi.log" /usr/bin/time -v "$cli" play "$name" \
    >"$work/out.txt" 2>"$work/time.txt" || true
  local size peak sent
  size=$(stat -c %s "$name")
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  sent=$(grep -c ' short ' "$work/midi.log" 2>/dev/null || true)
  echo "play_memory: $name: file $size bytes, $sent of $expected short messages sent," \
       "peak resident ${peak} KiB ($((peak / 1024)) MiB)"
  if grep -q '^message:' "$work/out.txt"; then
    echo "play_memory: the player reported:"; grep '^message:' "$work/out.txt"
  fi
}

measure 0000_large.mid
measure 0001_dense.mid
