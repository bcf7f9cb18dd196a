// Fuzzes loading a file into an event list, merging it first when it is not of format 0,
// and timing its events as the player does. Besides the sanitizers' checks, a load must
// not depend on the bytes of the buffer past the bytes read (each input is loaded twice
// over different leftovers and compared), and event times never go back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "playback/MidiSong.h"
#include "playback/TrackMerge.h"
#include "platform/Window.h"

namespace {

class CountingWindow : public Window {
public:
    void SetText(int, const std::string&) override {}
    std::string GetText(int) override { return {}; }
    void ResetList(int) override {}
    void AddListLine(int, const std::string&) override {}
    int SelectedIndex(int) override { return -1; }
    bool IsChecked(int) override { return false; }
    void SetChecked(int, bool) override {}
    void ShowMessage(const std::string&) override { ++messages; }
    void Beep(int, int) override {}

    int messages = 0;
};

const unsigned char RunningStatuses[] = {0x00, 0x92, 0xC5, 0xB0, 0xE1, 0xD2, 0xA3, 0x84, 0xF0, 0xF7, 0xFF};
constexpr int RunningStatusCount = sizeof RunningStatuses;

// One event with the given status byte, delta 0 first; returns its length.
int WriteEventWithStatus(unsigned char status, unsigned char* bytes)
{
    bool twoBytes = (status >= 0xC0 && status <= 0xDF) || status == 0xF0 || status == 0xF7;
    const unsigned char second = status == 0xF0 ? 0xF7 : status == 0xFF ? 0x01 : 0x00;
    const unsigned char event[] = {0x00, status, second, 0x00};
    std::copy(event, event + sizeof event, bytes);
    return twoBytes ? 3 : 4;
}

// Both loads of an input must start from the same running statuses, the merge's and the
// parser's, which outlive every load: the merge's is set through a small merge of a track
// whose last event has that status. The input picks them, to reach every branch.
void SetRunningStatuses(unsigned char mergeStatus, unsigned char parseStatus)
{
    const unsigned char header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96,
                                    'M', 'T', 'r', 'k', 0, 0, 0, 0};
    std::copy(header, header + sizeof header, MidiFileBuffer);
    int trackLength = WriteEventWithStatus(mergeStatus, MidiFileBuffer + sizeof header);
    MidiFileBuffer[sizeof header - 1] = static_cast<unsigned char>(trackLength);
    MergeTracks(MidiFileBuffer, static_cast<int>(sizeof header) + trackLength);
    g_runningStatus = parseStatus;
}

// What a load gives the player, flattened for comparison.
std::vector<long long> LoadOverLeftovers(const uint8_t* data, size_t size, unsigned char leftover)
{
    CountingWindow window;
    SetWindow(&window);
    std::fill(MidiFileBuffer + size, MidiFileBuffer + MidiFileBufferSize, leftover);
    std::copy(data, data + size, MidiFileBuffer);
    CMidiSong song(MidiFileBuffer, static_cast<int>(size));
    std::vector<long long> result = {song.size, song.division, song.eventList != nullptr};
    if (song.eventList) {
        song.TrimLeadingDeltas();
        song.TimeEvents();
        const CEventList& list = *song.eventList;
        result.insert(result.end(), {list.count, list.tempo});
        for (int index = 0; index < list.count; ++index) {
            const CMidiEvent& event = *list.items[index];
            if (index > 0 && event.time < list.items[index - 1]->time) std::abort();
            result.insert(result.end(), {event.kind, event.delta, event.length, event.channel,
                                         event.note, event.velocity, event.program, event.time});
            int stored = event.length <= EventDataSize ? event.length : 1;
            result.insert(result.end(), event.data, event.data + stored);
        }
    }
    result.push_back(window.messages);
    result.push_back(g_runningStatus);
    SetWindow(nullptr);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size = std::min<size_t>(size, MidiFileBufferSize);

    // The parser alone, over a block of exactly the bytes read.
    std::vector<unsigned char> exact(data, data + size);
    CEventList track(exact.data(), static_cast<int>(size));

    unsigned char pick = size > 0 ? data[size - 1] : 0;
    unsigned char mergeStatus = RunningStatuses[1 + pick % (RunningStatusCount - 1)];
    unsigned char parseStatus = RunningStatuses[(pick / RunningStatusCount) % RunningStatusCount];
    SetRunningStatuses(mergeStatus, parseStatus);
    std::vector<long long> overZeros = LoadOverLeftovers(data, size, 0x00);
    SetRunningStatuses(mergeStatus, parseStatus);
    std::vector<long long> overStatusBytes = LoadOverLeftovers(data, size, 0xF7);
    if (overZeros != overStatusBytes) std::abort();
    return 0;
}
