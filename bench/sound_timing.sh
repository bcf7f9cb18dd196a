#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Live sound timing of the synth output next to FluidSynth's own player, through a
# PulseAudio null sink this script starts for itself and whose monitor it records, while
# another application's stream plays on the same sink (pacat of silence at 20 ms latency,
# as a browser or a notifier would):
# - Each run plays 24 short notes at known irregular times, the first at the song's time 0,
#   by Tunehound's player (build/bench/sound_timing_player, which prints each song's start
#   on the monotonic clock) and then by the `fluidsynth` command with the stream Tunehound
#   asks for (-o audio.period-size=1024 -o audio.periods=3), the same SoundFont, the same
#   sink. The onsets are found to the sample in the recording; the spread is the span of
#   their distances from a straight line fitted through them against the notes' times (the
#   sink's clock may drift from the system's), every onset included. An onset off the
#   64-frame grid the others keep means the stream ran dry or skipped in between; the
#   server's own log (debug level) counts the underruns of each player's stream and gives
#   the buffer it asked for. The latency runs from each note's due time to its onset, the
#   recording's samples put on the monotonic clock by the lower envelope of the times they
#   arrived. Aims: spread at most 2 ms and no more than 1.1 times fluidsynth's; latency at
#   most 100 ms; no underrun and no onset off the grid.
# - Each run also plays an organ note held for 4 s and pauses it 1.5 s in
#   (sound_timing_player --pause-at): the time from the pause to the recording's fall
#   below -40 dBFS and to silence (below -60 dBFS for 0.2 s). A build whose player cannot
#   pause says so.
# - Then two songs in turn by `tunehound-cli play` with a large SoundFont (default
#   FluidR3_GM, 148 MB): the silence from the end of the first to the first note of the
#   second. Aim: under 0.1 s.
# --runs N repeats the side-by-side runs; --busy keeps all cores but one busy meanwhile.
# Needs pulseaudio, pacat and parec (pulseaudio-utils) and fluidsynth.
# Usage: bench/sound_timing.sh [--runs N] [--busy] [SOUNDFONT [LARGE_SOUNDFONT]]
#   (defaults TimGM6mb.sf2 and FluidR3_GM.sf2; TUNEHOUND_BUILD: default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${TUNEHOUND_BUILD:-$root/build}")
runs=1
busy=0
while [[ $# -gt 0 && "$1" == --* ]]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --busy) busy=1; shift ;;
    *) echo "sound_timing: unknown option $1" >&2; exit 2 ;;
  esac
done
soundfont=${1:-/usr/share/sounds/sf2/TimGM6mb.sf2}
large=${2:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
for tool in pulseaudio pacat parec pactl fluidsynth; do
  command -v "$tool" >/dev/null || { echo "sound_timing: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
pulse_pid=
other_pid=
cleanup() {
  [[ -n "$other_pid" ]] && kill "$other_pid" 2>/dev/null && wait "$other_pid" 2>/dev/null || true
  [[ -n "$pulse_pid" ]] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A server of our own: its socket, runtime directory and home in the work directory.
mkdir -p "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" PULSE_SERVER="unix:$work/native"
pulseaudio --daemonize=no --system=false --exit-idle-time=-1 -n -F /dev/null --use-pid-file=no \
  --log-level=debug --log-target=file:"$work/pulse.log" \
  -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" \
  -L "module-null-sink sink_name=bench rate=44100" >/dev/null 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/dev/null

# The other application: silence at 20 ms latency for as long as the script runs.
pacat --playback --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 -d bench \
  --stream-name="other application" /dev/zero &
other_pid=$!

echo "sound_timing: $runs run(s)$([[ $busy == 1 ]] && echo ", $(($(nproc) - 1)) cores kept busy"); $(uptime)"
python3 - "$work" "$build" "$soundfont" "$large" "$runs" "$busy" <<'PYTHON'
import array, os, re, statistics, struct, subprocess, sys, threading, time

work, build, soundfont, large = sys.argv[1:5]
runs, busy = int(sys.argv[5]), sys.argv[6] == '1'
Rate = 44100
Grid = 64   # frames of a synthesizer block: every onset of one stream on the same grid

def quantity(value):
    groups = [value & 0x7F]
    while value > 127:
        value >>= 7
        groups.insert(0, 0x80 | value & 0x7F)
    return bytes(groups)

def song(path, notes, end):
    # Division 480, 500000 us a quarter: a tick is 1/960 s. notes: (tick, length in ticks).
    events, last = [(0, b'\xc9\x00')], 0
    for tick, length in notes:
        events += [(tick, b'\x99\x4c\x64'), (tick + length, b'\x89\x4c\x00')]
    events.append((end, b'\xff\x2f\x00'))
    track = b''
    for tick, event in sorted(events, key=lambda e: e[0]):
        track += quantity(tick - last) + event
        last = tick
    with open(path, 'wb') as out:
        out.write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480) + b'MTrk' + struct.pack('>I', len(track)) + track)

seconds_of = lambda tick: tick / 960.0
# 24 hi wood blocks 280 to 700 ms apart, in no pattern, the first at time 0.
gaps = [417, 291, 663, 338, 509, 282, 701, 455, 377, 590, 310, 644, 299, 532, 468, 381,
        617, 350, 289, 556, 433, 680, 321]
ticks = [0]
for gap in gaps:
    ticks.append(ticks[-1] + round(gap * 0.96))
notes = os.path.join(work, 'notes.mid')
song(notes, [(t, 30) for t in ticks], ticks[-1] + 480)
expected = [seconds_of(t) for t in ticks]
# The first song's last event 2.5 s in, so that the poll wakes 0.5 s after it; the second
# opens with a note.
first_notes = [0, 960, 1920]
song(os.path.join(work, 'first.mid'), [(t, 30) for t in first_notes], 2400)
song(os.path.join(work, 'second.mid'), [(0, 30), (960, 30)], 1440)
# Church organ on channel 0, one note held for 4 s: it sounds on until something stops it.
PauseAt = 1.5
organ = b'\x00\xc0\x13\x00\x90\x3c\x64' + quantity(4 * 960) + b'\x80\x3c\x00\x00\xff\x2f\x00'
with open(os.path.join(work, 'organ.mid'), 'wb') as out:
    out.write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480) + b'MTrk' + struct.pack('>I', len(organ)) + organ)

# The recorder: parec of the monitor, every chunk stamped with the monotonic time it came.
recording, stamps = bytearray(), []
parec = subprocess.Popen(['parec', '-d', 'bench.monitor', '--latency-msec=10', '--format=s16le',
                          '--rate=44100', '--channels=2', '--raw'], stdout=subprocess.PIPE)
def record():
    while True:
        chunk = parec.stdout.read1(16384)
        if not chunk:
            return
        recording.extend(chunk)
        stamps.append((len(recording) // 4, time.monotonic()))
recorder = threading.Thread(target=record, daemon=True)
recorder.start()
time.sleep(1.0)

log_path = os.path.join(work, 'pulse.log')
environment = dict(os.environ, TUNEHOUND_MIDI_OUT='synth', TUNEHOUND_SOUNDFONT=soundfont)
def run(arguments, env=None, check=True):
    # The command's window of time and the server's log lines written meanwhile.
    log_start = os.path.getsize(log_path)
    start = time.monotonic()
    result = subprocess.run(arguments, env=env, check=check, capture_output=True, text=True)
    end = time.monotonic()
    time.sleep(0.7)
    with open(log_path, errors='replace') as log:
        log.seek(log_start)
        lines = log.read()
    return {'window': (start, end), 'log': lines, 'stdout': result.stdout}

busy_processes = []
player = [os.path.join(build, 'bench', 'sound_timing_player'), notes]
reference = ['fluidsynth', '-a', 'pulseaudio', '-i', '-q', '-r', '44100', '-o', 'audio.period-size=1024',
             '-o', 'audio.periods=3', soundfont, notes]
measured = []
try:
    if busy:
        for _ in range(os.cpu_count() - 1):
            busy_processes.append(subprocess.Popen(['sh', '-c', 'while :; do :; done']))
    pauses = []
    for _ in range(runs):
        ours = run(player, environment)
        ours['start'] = int(ours['stdout'].split()[-1]) / 1e6
        measured.append((ours, run(reference)))
        pauses.append(run(player[:1] + ['--pause-at', str(PauseAt), os.path.join(work, 'organ.mid')], environment,
                          check=False))
    for process in busy_processes:
        process.kill()
    gap = run([os.path.join(build, 'tunehound-cli'), 'play', os.path.join(work, 'first.mid'),
               os.path.join(work, 'second.mid')], dict(environment, TUNEHOUND_SOUNDFONT=large))
finally:
    for process in busy_processes:
        process.kill()
        process.wait()
    parec.terminate()
    recorder.join()

# A recorded frame's time: the slope fitted through the stamps, the line moved down to the
# earliest of them (a chunk comes late, never early).
frames = [f for f, _ in stamps]
mean_f, mean_t = statistics.fmean(frames), statistics.fmean(t for _, t in stamps)
slope = sum((f - mean_f) * (t - mean_t) for f, t in stamps) / sum((f - mean_f) ** 2 for f in frames)
intercept = min(t - slope * f for f, t in stamps)
time_of = lambda frame: intercept + slope * frame

samples = array.array('h', bytes(recording[:len(recording) // 4 * 4]))
def onsets(window, threshold=1500, quiet=0.15):
    start, end = window
    found, last_loud = [], -1e9
    first = max(0, int((start - intercept) / slope))
    last = min(len(samples) // 2, int((end + 0.5 - intercept) / slope))
    for frame in range(first, last):
        if max(abs(samples[2 * frame]), abs(samples[2 * frame + 1])) > threshold:
            if frame - last_loud > quiet * Rate:
                found.append(frame)
            last_loud = frame
    return found

def residuals(found, times):
    # Distances, in ms, of the onsets from the straight line fitted through them.
    mean_x, mean_y = statistics.fmean(times), statistics.fmean(found)
    b = sum((x - mean_x) * (y - mean_y) for x, y in zip(times, found)) / sum((x - mean_x) ** 2 for x in times)
    return [(y - mean_y - b * (x - mean_x)) / Rate * 1000 for x, y in zip(times, found)]

def off_grid(found):
    # Onsets more than a frame away from the grid most of them keep.
    phases = [frame % Grid for frame in found]
    common = max(set(phases), key=phases.count)
    return sum(1 for phase in phases if min((phase - common) % Grid, (common - phase) % Grid) > 1)

def stream_facts(measured_run):
    log = measured_run['log']
    underruns = len(re.findall(r"underrun of '(?!other application)", log))
    requested = re.findall(r'Requested tlength=([0-9.]+) ms', log)
    return underruns, requested

def report(name, measured_run):
    found = onsets(measured_run['window'])
    underruns, requested = stream_facts(measured_run)
    buffers = ', '.join(f'{float(t):.2f}' for t in requested)
    facts = f"underruns {underruns}, requested tlength {buffers} ms"
    if len(found) != len(expected):
        print(f"  {name}: {len(found)} onsets found, {len(expected)} notes played; {facts}")
        return None
    distances = residuals(found, expected)
    figures = {'spread': max(distances) - min(distances),
               'spread without the first': max(distances[1:]) - min(distances[1:]),
               'first': distances[0] - statistics.fmean(distances[1:]),
               'off grid': off_grid(found), 'underruns': underruns}
    print(f"  {name}: spread {figures['spread']:.2f} ms ({figures['spread without the first']:.2f} without the "
          f"first note, which stands {figures['first']:+.2f} ms from the others), {figures['off grid']} "
          f"onsets off the grid, {facts}")
    if 'start' in measured_run:
        latencies = [(time_of(o) - (measured_run['start'] + e)) * 1000 for o, e in zip(found, expected)]
        figures['latency'] = latencies
        print(f"  {name}: latency from due time to sound median {statistics.median(latencies):.1f} ms, "
              f"from {min(latencies):.1f} to {max(latencies):.1f} ms")
    return figures

results = {'tunehound': [], 'fluidsynth 1024x3': []}
for index, (ours, theirs) in enumerate(measured, 1):
    print(f"run {index}:")
    for name, measured_run in (('tunehound', ours), ('fluidsynth 1024x3', theirs)):
        figures = report(name, measured_run)
        results[name].append(figures)
        if figures and name == 'fluidsynth 1024x3' and results['tunehound'][-1]:
            ratio = results['tunehound'][-1]['spread'] / figures['spread']
            print(f"  tunehound/fluidsynth spread {ratio:.2f}")

if runs > 1:
    print(f"over {runs} runs:")
    for name, figures_of_runs in results.items():
        complete = [f for f in figures_of_runs if f]
        print(f"  {name}: {len(figures_of_runs) - len(complete)} runs with onsets missing")
        if not complete:
            continue
        spreads = [f['spread'] for f in complete]
        print(f"  {name}: spread {min(spreads):.2f} to {max(spreads):.2f} ms (median "
              f"{statistics.median(spreads):.2f}); {sum(f['off grid'] for f in complete)} onsets off the grid in "
              f"{sum(1 for f in complete if f['off grid'])} runs; "
              f"{sum(f['underruns'] for f in complete)} underruns in {sum(1 for f in complete if f['underruns'])} runs")
        if 'latency' in complete[0]:
            latencies = [latency for f in complete for latency in f['latency']]
            print(f"  {name}: latency median {statistics.median(latencies):.1f} ms, from {min(latencies):.1f} to "
                  f"{max(latencies):.1f} ms")

def first_quiet(first, last, threshold, frames):
    # The first frame from which both channels stay below threshold for frames frames.
    quiet = None
    for frame in range(first, last):
        if max(abs(samples[2 * frame]), abs(samples[2 * frame + 1])) >= threshold:
            quiet = None
        elif quiet is None:
            quiet = frame
        elif frame - quiet >= frames:
            return quiet
    return None

def pause_figures(measured_run):
    # Milliseconds from the pause to the fall below -40 dBFS, and to 0.2 s below -60 dBFS.
    said = re.search(r'^pause (\d+)$', measured_run['stdout'], re.M)
    if not said:
        return None
    paused = int(said.group(1)) / 1e6
    first = int((paused - intercept) / slope)
    last = min(len(samples) // 2, int((measured_run['window'][1] - intercept) / slope))
    fall = first_quiet(first, last, 328, Rate // 100)
    silent = first_quiet(first, last, 33, Rate // 5)
    if fall is None or silent is None:
        return None
    return (time_of(fall) - paused) * 1000, (time_of(silent) - paused) * 1000

figures_of_pauses = [pause_figures(p) for p in pauses]
if not all(figures_of_pauses):
    print("pause: this build's player does not pause, or no silence followed the pause")
else:
    fall = [f[0] for f in figures_of_pauses]
    silent = [f[1] for f in figures_of_pauses]
    print(f"pause ({len(pauses)} runs): below -40 dBFS {min(fall):.1f} to {max(fall):.1f} ms after the pause "
          f"(median {statistics.median(fall):.1f}); silent {min(silent):.1f} to {max(silent):.1f} ms "
          f"(median {statistics.median(silent):.1f})")

played = onsets(gap['window'])
if len(played) != len(first_notes) + 2:
    print(f"gap: {len(played)} onsets found, {len(first_notes) + 2} notes played")
else:
    end_of_first = time_of(played[len(first_notes) - 1]) + seconds_of(2400 - first_notes[-1])
    silence = (time_of(played[len(first_notes)]) - end_of_first) * 1000
    print(f"gap ({os.path.basename(large)}): {silence:.1f} ms from the first song's end to the second's first note")
PYTHON
