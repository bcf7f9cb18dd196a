// SPDX-License-Identifier: GPL-3.0-or-later
// How soon a stop ends a song in a 900 s rest: the time from StopPlayback to the song's
// end, and to StopPlayback's return (after the closing GM System On, reset and close), over
// stops at spread points of the rest. Aims: the song's end within 100 ms, the whole stop
// within 1.1 s.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "playback/MidiOutput.h"
#include "playback/MidiPlayer.h"
#include "playback/PlayLoop.h"
#include "tests/support/SmfBytes.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A note, 864000 ticks (900 s at 120 beats a minute) of rest, another note.
SmfBytes RestingSong()
{
    return SmfFile(0, 480, {{
        0x00, 0x90, 0x3C, 0x64,               // note-on
        0xB4, 0xDE, 0x00, 0x90, 0x3E, 0x64,   // 864000 ticks later: note-on
        0x00, 0xFF, 0x2F, 0x00,               // end of track
    }});
}

void StopLatency(benchmark::State& state)
{
    char directory[] = "/tmp/tunehound-stop-XXXXXX";
    if (!mkdtemp(directory)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string song = std::string(directory) + "/song.mid";
    const std::string log = std::string(directory) + "/midi.log";
    SmfBytes bytes = RestingSong();
    std::FILE* file = std::fopen(song.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    setenv("TUNEHOUND_MIDI_OUT", ("log:" + log).c_str(), 1);

    const int stops = static_cast<int>(state.range(0));
    std::vector<double> firings;
    std::vector<double> wholeStops;
    for (auto _ : state) {
        for (int stop = 0; stop < stops; ++stop) {
            g_playing = 1;
            g_playThreadRunning = 1;
            std::thread player([&] {
                PlayFileAt(song.c_str());
                CloseMidiOut();
                g_playThreadRunning = 0;
            });
            // Into the rest, at a different point of a second each time.
            std::this_thread::sleep_for(std::chrono::milliseconds(200 + 1000 * stop / stops));
            Clock::time_point asked = Clock::now();
            Clock::time_point firedAt;
            std::thread watcher([&] {
                while (g_songPlaying != 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                firedAt = Clock::now();
            });
            StopPlayback();
            Clock::time_point stopped = Clock::now();
            watcher.join();
            player.join();
            firings.push_back(MillisecondsSince(asked, firedAt));
            wholeStops.push_back(MillisecondsSince(asked, stopped));
        }
    }
    unlink(song.c_str());
    unlink(log.c_str());
    rmdir(directory);
    std::sort(firings.begin(), firings.end());
    std::sort(wholeStops.begin(), wholeStops.end());
    state.counters["firing_max_ms"] = firings.back();
    state.counters["stop_max_ms"] = wholeStops.back();
    std::printf("stop during a 900 s rest, %d stops: firing after median %.3f ms, max %.3f ms; "
                "whole stop median %.1f ms, max %.1f ms\n",
                stops, firings[firings.size() / 2], firings.back(), wholeStops[wholeStops.size() / 2],
                wholeStops.back());
}

}  // namespace

BENCHMARK(StopLatency)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);
