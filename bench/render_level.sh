#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The level of real songs at the synth's gain: every file is rendered by `tunehound-cli
# render` (TUNEHOUND_GAIN, if set, overrides the gain as it does in play) and the peak of
# each is printed in dBFS, then the median, the loudest and how many clipped, per package
# (the first four folders of the path).
# Aim: ordinary General MIDI songs peaking near -6 dBFS without clipping.
# Usage: bench/render_level.sh [SOUNDFONT [FILE.mid...]]
#   SOUNDFONT defaults to /usr/share/sounds/sf2/TimGM6mb.sf2; the files to those of Debian's
#   planetblupi-music-midi, openttd-openmsx and mma; TUNEHOUND_CLI to build/tunehound-cli.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${TUNEHOUND_CLI:-$root/build/tunehound-cli}")
soundfont=${1:-/usr/share/sounds/sf2/TimGM6mb.sf2}
shift || true
if [[ $# -eq 0 ]]; then
  mapfile -t files < <(ls /usr/share/planetblupi/music/*.mid /usr/share/games/openttd/baseset/openmsx/*.mid \
                         2>/dev/null; find /usr/share/doc/mma/examples -name '*.mid' 2>/dev/null | sort)
  set -- "${files[@]}"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "render_level: $(basename "$soundfont"), gain ${TUNEHOUND_GAIN:-default}, $# files"

python3 - "$cli" "$soundfont" "$work" "$@" <<'PYTHON'
import array, concurrent.futures, math, os, statistics, subprocess, sys, wave

cli, soundfont, work, songs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]

def peak(index):
    out = os.path.join(work, f'{index}.wav')
    subprocess.run([cli, 'render', songs[index], out], env=dict(os.environ, TUNEHOUND_SOUNDFONT=soundfont),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with wave.open(out) as file:
        samples = array.array('h', file.readframes(file.getnframes()))
    os.unlink(out)
    loudest = max(max(samples), -min(samples))
    clipped = sum(1 for sample in samples if sample in (32767, -32768))
    return 20 * math.log10(max(loudest, 1) / 32768), clipped

with concurrent.futures.ThreadPoolExecutor(4) as pool:
    results = list(pool.map(peak, range(len(songs))))
groups = {}
for song, (level, clipped) in zip(songs, results):
    print(f"{level:6.1f} dBFS{' (clipped %d samples)' % clipped if clipped else ''}  {song}")
    if level > -80:   # files that sound at all
        groups.setdefault('/'.join(song.split('/')[:5]), []).append((level, clipped))
for folder, levels in groups.items():
    peaks = [level for level, _ in levels]
    print(f"{folder}: {len(peaks)} songs, median peak {statistics.median(peaks):.1f} dBFS, "
          f"loudest {max(peaks):.1f} dBFS, {sum(1 for _, clipped in levels if clipped)} clipped")
everything = [level for levels in groups.values() for level, _ in levels]
print(f"all: {len(everything)} songs, median peak {statistics.median(everything):.1f} dBFS, "
      f"{sum(1 for levels in groups.values() for _, clipped in levels if clipped)} clipped")
PYTHON
