#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How far from its exact time each event of whole real songs goes out: every file is played
# by `tunehound-cli play` through the log MIDI backend, and each logged message is compared
# with the time an independent reader (below, exact fractions) gives its event over the
# file's tempo map. The log's clock starts at the device's open, so the song's start on it
# is taken as the median of the events' offsets from their exact times. Aim: every event
# within 1 ms.
# Usage: bench/event_timing.sh [FILE.mid...]   (TUNEHOUND_CLI: default build/tunehound-cli)
# The default files come from Debian's openttd-openmsx, mma and planetblupi-music-midi.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${TUNEHOUND_CLI:-$root/build/tunehound-cli}")
if [[ $# -eq 0 ]]; then
  set -- /usr/share/doc/mma/examples/rndset/tempo.mid \
         /usr/share/games/openttd/baseset/openmsx/midnight_snow_run.mid \
         /usr/share/games/openttd/baseset/openmsx/be_sharp_bw_redfarn.mid \
         /usr/share/planetblupi/music/music004.mid
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "event_timing: load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

for song in "$@"; do
  TUNEHOUND_MIDI_OUT=log:"$work/midi.log" "$cli" play "$song" >"$work/out.txt"
  python3 - "$song" "$work/midi.log" "$work/out.txt" <<'PYTHON'
import struct, sys
from fractions import Fraction

song, log, out = sys.argv[1:4]

def quantity(data, at):
    value = 0
    while True:
        byte = data[at]; at += 1
        value = value << 7 | byte & 0x7F
        if byte < 0x80:
            return value, at

def tracks_of(data):
    count, division = struct.unpack('>HH', data[10:14])
    at, tracks = 14, []
    for _ in range(count):
        length = struct.unpack('>I', data[at + 4:at + 8])[0]
        at, end = at + 8, at + 8 + length
        tick, status, events = 0, 0, []
        while at < end:
            delta, at = quantity(data, at)
            tick += delta
            if data[at] == 0xFF:
                length, start = quantity(data, at + 2)
                if data[at + 1] == 0x2F:
                    break
                events.append((tick, data[at:start + length])); at = start + length
            elif data[at] in (0xF0, 0xF7):
                length, start = quantity(data, at + 1)
                events.append((tick, data[at:start + length])); at = start + length
            else:
                if data[at] & 0x80:
                    status = data[at]; at += 1
                size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
                events.append((tick, bytes([status]) + data[at:at + size])); at += size
        tracks.append(events)
        at = end
    return division, tracks

def merged(tracks):
    # Tick by tick; within a tick, rounds of one event per track in track order.
    cursors, order = [0] * len(tracks), []
    while any(c < len(t) for c, t in zip(cursors, tracks)):
        tick = min(t[c][0] for c, t in zip(cursors, tracks) if c < len(t))
        took = True
        while took:
            took = False
            for number, track in enumerate(tracks):
                if cursors[number] < len(track) and track[cursors[number]][0] == tick:
                    order.append(track[cursors[number]]); cursors[number] += 1; took = True
    return order

def exact_times(events, division):
    # Everything before the first note-on is trimmed to the first event's tick, time 0.
    first = next((i for i, (_, e) in enumerate(events) if e[0] & 0xF0 == 0x90), len(events))
    origin = events[first - 1][0] if first > 0 else events[0][0]
    tempo, last, now, times = 500000, 0, Fraction(0), []
    for index, (tick, event) in enumerate(events):
        tick = 0 if index < first else tick - origin
        if division & 0x8000:
            frames = 256 - (division >> 8)
            frames = Fraction(2997, 100) if frames == 29 else frames
            now = Fraction(tick * 1000000) / (frames * (division & 0xFF))
        elif division:
            now += Fraction((tick - last) * tempo, division)
        last = tick
        if event[0] == 0xFF and event[1] == 0x51 and len(event) >= 6:
            tempo = (event[3] << 16 | event[4] << 8 | event[5]) or tempo
        times.append((now / 1000, event))   # milliseconds
    return times

division, tracks = tracks_of(open(song, 'rb').read())
expected = [t for t, e in exact_times(merged(tracks), division)
            if e[0] != 0xFF and not (e[0] in (0xF0, 0xF7) and len(e) > 256)]
lines = [line.split(' ', 1) for line in open(log).read().splitlines()]
sent = [float(t) for t, operation in lines[2:-3]]   # between the two GM System Ons
messages = [line for line in open(out).read().splitlines() if line.startswith('message:')]
name = song.rsplit('/', 1)[-1]
if len(sent) != len(expected) or messages:
    print(f"{name}: {len(sent)} messages logged, {len(expected)} expected; {messages}")
    sys.exit(1)
offsets = sorted(s - float(e) for s, e in zip(sent, expected))
start = offsets[len(offsets) // 2]
deviations = sorted(abs(offset - start) for offset in offsets)
within = sum(1 for deviation in deviations if deviation <= 1.0)
print(f"{name}: {len(sent)} events over {float(expected[-1]) / 1000:.1f} s: deviation median "
      f"{deviations[len(deviations) // 2]:.3f} ms, p99 {deviations[int(0.99 * (len(deviations) - 1))]:.3f} ms, "
      f"worst {deviations[-1]:.3f} ms (early {start - offsets[0]:.3f}, late {offsets[-1] - start:.3f}); "
      f"{100 * within / len(deviations):.2f}% within 1 ms")
PYTHON
done
