// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes loading a file into an event list, merging it first when it is not of format 0,
// and timing its events as the player does. Every buffer holds just the bytes given to
// it, so the sanitizers catch a read past them; besides, event times never go back, and
// every event keeps between one byte and its length, all of them read here.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "playback/MidiSong.h"
#include "playback/TrackMerge.h"
#include "platform/Window.h"

namespace {

class SilentWindow : public Window {
public:
    void SetText(int, const std::string&) override {}
    std::string GetText(int) override { return {}; }
    void ResetList(int) override {}
    void AddListLine(int, const std::string&) override {}
    int SelectedIndex(int) override { return -1; }
    bool IsChecked(int) override { return false; }
    void SetChecked(int, bool) override {}
    void ShowMessage(const std::string&) override {}
    void Beep(int, int) override {}
};

const unsigned char RunningStatuses[] = {0x00, 0x92, 0xC5, 0xB0, 0xE1, 0xD2, 0xA3, 0x84, 0xF0, 0xF7, 0xFF};
constexpr int RunningStatusCount = sizeof RunningStatuses;

// One event with the given status byte, delta 0 first.
MidiFileBytes EventWithStatus(unsigned char status)
{
    bool twoBytes = (status >= 0xC0 && status <= 0xDF) || status == 0xF0 || status == 0xF7;
    const unsigned char second = status == 0xF0 ? 0xF7 : status == 0xFF ? 0x01 : 0x00;
    MidiFileBytes event = {0x00, status, second, 0x00};
    if (twoBytes) event.pop_back();
    return event;
}

// The running statuses the merge and the parser start from outlive every load: the
// merge's is set through a small merge of a track whose last event has that status. The
// input picks them, to reach every branch.
void SetRunningStatuses(unsigned char mergeStatus, unsigned char parseStatus)
{
    MidiFileBytes event = EventWithStatus(mergeStatus);
    MidiFileBytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96,
                          'M', 'T', 'r', 'k', 0, 0, 0, static_cast<unsigned char>(event.size())};
    file.insert(file.end(), event.begin(), event.end());
    MergeTracks(&file);
    g_runningStatus = parseStatus;
}

void CheckEvents(const CEventList& list)
{
    unsigned sum = 0;
    for (int index = 0; index < list.Count(); ++index) {
        const CMidiEvent& event = list.events[index];
        if (index > 0 && event.time < list.events[index - 1].time) std::abort();
        if (event.dataSize < 1 || event.dataSize > event.length) std::abort();
        for (int byte = 0; byte < event.dataSize; ++byte) sum += event.data[byte];
    }
    volatile unsigned read = sum;
    (void)read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size = std::min<size_t>(size, MidiFileMostBytes);
    SilentWindow window;
    SetWindow(&window);

    // The parser alone, over exactly the bytes given.
    MidiFileBytes exact(data, data + size);
    CEventList track(exact.data(), static_cast<int>(size));
    CheckEvents(track);

    unsigned char pick = size > 0 ? data[size - 1] : 0;
    SetRunningStatuses(RunningStatuses[1 + pick % (RunningStatusCount - 1)],
                       RunningStatuses[(pick / RunningStatusCount) % RunningStatusCount]);
    CMidiSong song(MidiFileBytes(data, data + size));
    if (song.eventList) {
        song.TrimLeadingDeltas();
        song.TimeEvents();
        CheckEvents(*song.eventList);
    }
    SetWindow(nullptr);
    return 0;
}
