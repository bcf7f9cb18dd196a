// Merging and loading a large format-1 file: 64 tracks of note events, about 250 KiB,
// at times that rarely coincide across tracks so the merge runs nearly one round per event.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "playback/MidiSong.h"
#include "playback/TrackMerge.h"

namespace {

constexpr int TrackCount = 64;
constexpr int EventsPerTrack = 995;

void AppendBigEndian(std::vector<unsigned char>& bytes, unsigned value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// Note on and note off in turn on the track's channel, each with a one-byte delta.
std::vector<unsigned char> TrackEvents(int track)
{
    std::vector<unsigned char> events;
    for (int index = 0; index < EventsPerTrack; ++index) {
        unsigned char note = static_cast<unsigned char>(36 + (track + index) % 48);
        unsigned char status = static_cast<unsigned char>((index % 2 ? 0x80 : 0x90) | (track % 16));
        events.insert(events.end(), {static_cast<unsigned char>(1 + (track * 7 + index) % 90),
                                     status, note, 0x40});
    }
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    return events;
}

const std::vector<unsigned char>& LargeFile()
{
    static const std::vector<unsigned char> file = [] {
        std::vector<unsigned char> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, TrackCount, 0x01, 0xE0};
        for (int track = 0; track < TrackCount; ++track) {
            std::vector<unsigned char> events = TrackEvents(track);
            bytes.insert(bytes.end(), {'M', 'T', 'r', 'k'});
            AppendBigEndian(bytes, static_cast<unsigned>(events.size()), 4);
            bytes.insert(bytes.end(), events.begin(), events.end());
        }
        return bytes;
    }();
    return file;
}

void CopyIntoBuffer(const std::vector<unsigned char>& file)
{
    std::copy(file.begin(), file.end(), MidiFileBuffer);
}

void BM_Merge(benchmark::State& state)
{
    const std::vector<unsigned char>& file = LargeFile();
    for (auto _ : state) {
        CopyIntoBuffer(file);
        int merged = MergeTracks(MidiFileBuffer, static_cast<int>(file.size()));
        if (merged == 0) state.SkipWithError("the file was refused");
        benchmark::DoNotOptimize(merged);
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond);

void BM_LoadMerged(benchmark::State& state)
{
    const std::vector<unsigned char>& file = LargeFile();
    CopyIntoBuffer(file);
    int size = MergeTracks(MidiFileBuffer, static_cast<int>(file.size()));
    const std::vector<unsigned char> merged(MidiFileBuffer, MidiFileBuffer + size);
    for (auto _ : state) {
        CopyIntoBuffer(merged);
        CMidiSong song(MidiFileBuffer, size);
        benchmark::DoNotOptimize(song.eventList);
    }
}
BENCHMARK(BM_LoadMerged)->Unit(benchmark::kMillisecond);

void BM_MergeAndLoad(benchmark::State& state)
{
    const std::vector<unsigned char>& file = LargeFile();
    int events = 0;
    for (auto _ : state) {
        CopyIntoBuffer(file);
        CMidiSong song(MidiFileBuffer, static_cast<int>(file.size()));
        events = song.eventList ? song.eventList->count : 0;
        benchmark::DoNotOptimize(events);
    }
    if (events != TrackCount * EventsPerTrack + 1) state.SkipWithError("the load lost events");
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["events"] = events;
}
BENCHMARK(BM_MergeAndLoad)->Unit(benchmark::kMillisecond);

}  // namespace
