#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Offline render time of real MIDI files: `tunehound-cli render` next to FluidSynth's own
# file renderer (`fluidsynth -F`) on the same files with the same SoundFont, each run three
# times in turn, the median of each printed with the ratio. Aim: at most 1.2 times
# FluidSynth's time.
# Usage: bench/render_speed.sh [SOUNDFONT [FILE.mid...]]
#   SOUNDFONT defaults to /usr/share/sounds/sf2/TimGM6mb.sf2; TUNEHOUND_CLI to build/tunehound-cli.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${TUNEHOUND_CLI:-$root/build/tunehound-cli}")
soundfont=${1:-/usr/share/sounds/sf2/TimGM6mb.sf2}
shift || true
if [[ $# -eq 0 ]]; then
  set -- /usr/share/games/openttd/baseset/openmsx/tttheme2.mid \
         /usr/share/games/openttd/baseset/openmsx/midnight_snow_run.mid \
         /usr/share/doc/mma/examples/rndset/tempo.mid \
         /usr/share/planetblupi/music/music004.mid
fi
command -v fluidsynth >/dev/null || { echo "render_speed: the fluidsynth command is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "render_speed: $(basename "$soundfont"), load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

python3 - "$cli" "$soundfont" "$work" "$@" <<'PYTHON'
import os, statistics, subprocess, sys, time, wave

cli, soundfont, work, songs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
ours, theirs = os.path.join(work, 'ours.wav'), os.path.join(work, 'theirs.wav')
commands = {
    'ours': ([cli, 'render', '{song}', ours], dict(os.environ, TUNEHOUND_SOUNDFONT=soundfont)),
    'theirs': (['fluidsynth', '-ni', '-q', '-r', '44100', '-F', theirs, soundfont, '{song}'], None),
}

def run(which, song):
    arguments, environment = commands[which]
    start = time.monotonic()
    subprocess.run([a.replace('{song}', song) for a in arguments], env=environment, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start

def audio(path):
    with wave.open(path) as file:
        return file.getnframes() / file.getframerate()

totals = {'ours': 0.0, 'theirs': 0.0}
for song in songs:
    times = {'ours': [], 'theirs': []}
    for _ in range(3):
        for which in times:
            times[which].append(run(which, song))
    median = {which: statistics.median(values) for which, values in times.items()}
    for which in totals:
        totals[which] += median[which]
    print(f"{os.path.basename(song)}: tunehound-cli render {median['ours']:.3f} s ({audio(ours):.1f} s of audio), "
          f"fluidsynth -F {median['theirs']:.3f} s ({audio(theirs):.1f} s of audio): "
          f"{median['ours'] / median['theirs']:.2f} times")
print(f"all: tunehound-cli render {totals['ours']:.3f} s, fluidsynth -F {totals['theirs']:.3f} s: "
      f"{totals['ours'] / totals['theirs']:.2f} times")
PYTHON
