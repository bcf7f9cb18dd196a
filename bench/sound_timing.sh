#!/usr/bin/env bash
# Live sound timing of the synth output next to FluidSynth's own player, through a
# PulseAudio null sink this script starts for itself and whose monitor it records, in one
# run:
# - 24 short notes at known irregular times, played by Tunehound's player
#   (build/bench/sound_timing_player, which prints each song's start on the monotonic clock)
#   and then by the `fluidsynth` command, as it comes and with the stream Tunehound asks
#   for, the same SoundFont, the same sink. The onsets are
#   found to the sample in the recording; the jitter is the span of their distances from a
#   straight line fitted through them against the notes' times (the sink's clock may drift
#   from the system's). The latency runs from each note's due time to its onset, the
#   recording's samples put on the monotonic clock by the lower envelope of the times they
#   arrived. Aims: jitter at most 2 ms and no worse than fluidsynth's; latency at most 50 ms.
# - Two songs in turn by `tunehound-cli play` with a large SoundFont (default FluidR3_GM,
#   148 MB): the silence from the end of the first to the first note of the second, next to
#   the play loop's own pauses (the rest of its one-second poll and one period). Aim: no
#   more than those pauses plus 20 ms.
# Needs pulseaudio, parec (pulseaudio-utils) and fluidsynth.
# Usage: bench/sound_timing.sh [SOUNDFONT [LARGE_SOUNDFONT]]
#   (defaults TimGM6mb.sf2 and FluidR3_GM.sf2; TUNEHOUND_BUILD: default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${TUNEHOUND_BUILD:-$root/build}")
soundfont=${1:-/usr/share/sounds/sf2/TimGM6mb.sf2}
large=${2:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
for tool in pulseaudio parec pactl fluidsynth; do
  command -v "$tool" >/dev/null || { echo "sound_timing: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
pulse_pid=
cleanup() {
  [[ -n "$pulse_pid" ]] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A server of our own: its socket, runtime directory and home in the work directory.
mkdir -p "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" PULSE_SERVER="unix:$work/native"
pulseaudio --daemonize=no --system=false --exit-idle-time=-1 -n -F /dev/null --use-pid-file=no \
  --log-target=file:"$work/pulse.log" \
  -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" \
  -L "module-null-sink sink_name=bench rate=44100" >/dev/null 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/dev/null

echo "sound_timing: load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 - "$work" "$build" "$soundfont" "$large" <<'PYTHON'
import array, os, statistics, struct, subprocess, sys, threading, time

work, build, soundfont, large = sys.argv[1:5]
Rate = 44100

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
# 24 hi wood blocks 280 to 700 ms apart, in no pattern, after a second's rest.
gaps = [417, 291, 663, 338, 509, 282, 701, 455, 377, 590, 310, 644, 299, 532, 468, 381,
        617, 350, 289, 556, 433, 680, 321]
ticks = [960]
for gap in gaps:
    ticks.append(ticks[-1] + round(gap * 0.96))
song(os.path.join(work, 'notes.mid'), [(t, 30) for t in ticks], ticks[-1] + 480)
expected = [seconds_of(t) for t in ticks]
# The first song's last event 2.5 s in, so that the poll wakes 0.5 s after it; the second
# opens with a note.
first_notes = [0, 960, 1920]
song(os.path.join(work, 'first.mid'), [(t, 30) for t in first_notes], 2400)
song(os.path.join(work, 'second.mid'), [(0, 30), (960, 30)], 1440)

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
recorder = threading.Thread(target=record)
recorder.start()
time.sleep(1.0)

environment = dict(os.environ, TUNEHOUND_MIDI_OUT='synth', TUNEHOUND_SOUNDFONT=soundfont)
windows = {}
def run(name, arguments, env=None):
    start = time.monotonic()
    result = subprocess.run(arguments, env=env, check=True, capture_output=True, text=True)
    windows[name] = (start, time.monotonic())
    time.sleep(0.7)
    return result.stdout

ours_start = int(run('ours', [os.path.join(build, 'bench', 'sound_timing_player'), os.path.join(work, 'notes.mid')],
                     environment).split()[-1]) / 1e6
fluidsynth = ['fluidsynth', '-a', 'pulseaudio', '-i', '-q', '-r', '44100']
run('fluidsynth', fluidsynth + [soundfont, os.path.join(work, 'notes.mid')])
# Again with the stream Tunehound asks for, periods of 1024 frames, three held.
run('fluidsynth 1024x3', fluidsynth + ['-o', 'audio.period-size=1024', '-o', 'audio.periods=3', soundfont,
                                      os.path.join(work, 'notes.mid')])
run('gap', [os.path.join(build, 'tunehound-cli'), 'play', os.path.join(work, 'first.mid'),
            os.path.join(work, 'second.mid')], dict(environment, TUNEHOUND_SOUNDFONT=large))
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
def onsets(start, end, threshold=1500, quiet=0.15):
    found, last_loud = [], -1e9
    first = max(0, int((start - intercept) / slope))
    last = min(len(samples) // 2, int((end + 0.5 - intercept) / slope))
    for frame in range(first, last):
        if max(abs(samples[2 * frame]), abs(samples[2 * frame + 1])) > threshold:
            if frame - last_loud > quiet * Rate:
                found.append(frame)
            last_loud = frame
    return found

def jitter(found, times):
    # Distances, in ms, of the onsets from the straight line fitted through them.
    mean_x, mean_y = statistics.fmean(times), statistics.fmean(found)
    b = sum((x - mean_x) * (y - mean_y) for x, y in zip(times, found)) / sum((x - mean_x) ** 2 for x in times)
    residuals = [(y - mean_y - b * (x - mean_x)) / Rate * 1000 for x, y in zip(times, found)]
    return max(residuals) - min(residuals), b / Rate

def report(name, found):
    if len(found) != len(expected):
        print(f"{name}: {len(found)} onsets found, {len(expected)} notes played")
        return None
    span, scale = jitter(found, expected)
    print(f"{name}: 24 onsets, jitter around a straight line {span:.2f} ms "
          f"(the sink's clock {100 * (scale - 1):+.3f} % from the notes')")
    return span

ours = onsets(*windows['ours'])
span = report('tunehound', ours)
if span is not None:
    latencies = [(time_of(o) - (ours_start + e)) * 1000 for o, e in zip(ours, expected)]
    print(f"tunehound: latency from due time to sound median {statistics.median(latencies):.1f} ms, "
          f"from {min(latencies):.1f} to {max(latencies):.1f} ms")
for name in ('fluidsynth', 'fluidsynth 1024x3'):
    theirs = onsets(*windows[name])
    report(name, theirs)
    if theirs:
        print(f"{name}: first sound {(time_of(theirs[0]) - windows[name][0]) * 1000:.0f} ms after the "
              f"command's start, its first note due {expected[0] * 1000:.0f} ms into the song")

played = onsets(*windows['gap'])
if len(played) != len(first_notes) + 2:
    print(f"gap: {len(played)} onsets found, {len(first_notes) + 2} notes played")
else:
    end_of_first = time_of(played[len(first_notes) - 1]) + seconds_of(2400 - first_notes[-1])
    silence = (time_of(played[len(first_notes)]) - end_of_first) * 1000
    period = 1.0   # ms: one tick at division 480, 120 beats a minute, raised to the timer's minimum
    poll = 1000 * -(-(seconds_of(2400) * 1000 + period) // 1000) - (seconds_of(2400) * 1000 + period)
    pauses = poll + period
    print(f"gap ({os.path.basename(large)}): {silence:.1f} ms from the first song's end to the second's first note; "
          f"the play loop's own pauses {pauses:.1f} ms; {silence - pauses:.1f} ms more")
PYTHON
