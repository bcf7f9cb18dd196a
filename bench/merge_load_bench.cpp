// SPDX-License-Identifier: GPL-3.0-or-later
// Merging and loading a large format-1 file: 64 tracks of note events, about 250 KiB,
// at times that rarely coincide across tracks so the merge runs nearly one round per event.
#include <benchmark/benchmark.h>

#include <vector>

#include "playback/MidiSong.h"
#include "playback/TrackMerge.h"
#include "tests/support/SmfBytes.h"

namespace {

constexpr int TrackCount = 64;
constexpr int EventsPerTrack = 995;

// Note on and note off in turn on the track's channel, each with a one-byte delta.
SmfBytes TrackEvents(int track)
{
    SmfBytes events;
    for (int index = 0; index < EventsPerTrack; ++index) {
        unsigned char note = static_cast<unsigned char>(36 + (track + index) % 48);
        unsigned char status = static_cast<unsigned char>((index % 2 ? 0x80 : 0x90) | (track % 16));
        events.insert(events.end(), {static_cast<unsigned char>(1 + (track * 7 + index) % 90),
                                     status, note, 0x40});
    }
    events.insert(events.end(), EndOfTrack.begin(), EndOfTrack.end());
    return events;
}

const SmfBytes& LargeFile()
{
    static const SmfBytes file = [] {
        SmfBytes bytes = SmfHeader(1, TrackCount, 480);
        for (int track = 0; track < TrackCount; ++track) {
            SmfBytes chunk = TrackChunk(TrackEvents(track));
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        }
        return bytes;
    }();
    return file;
}

void BM_Merge(benchmark::State& state)
{
    const SmfBytes& file = LargeFile();
    for (auto _ : state) {
        MidiFileBytes bytes = file;
        if (!MergeTracks(&bytes)) state.SkipWithError("the file was refused");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond);

void BM_LoadMerged(benchmark::State& state)
{
    MidiFileBytes merged = LargeFile();
    MergeTracks(&merged);
    for (auto _ : state) {
        CMidiSong song(merged);
        benchmark::DoNotOptimize(song.eventList);
    }
}
BENCHMARK(BM_LoadMerged)->Unit(benchmark::kMillisecond);

void BM_MergeAndLoad(benchmark::State& state)
{
    const SmfBytes& file = LargeFile();
    int events = 0;
    for (auto _ : state) {
        CMidiSong song(file);
        events = song.eventList ? song.eventList->Count() : 0;
        benchmark::DoNotOptimize(events);
    }
    if (events != TrackCount * EventsPerTrack + 1) state.SkipWithError("the load lost events");
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["events"] = events;
}
BENCHMARK(BM_MergeAndLoad)->Unit(benchmark::kMillisecond);

}  // namespace
