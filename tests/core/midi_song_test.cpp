// SPDX-License-Identifier: GPL-3.0-or-later
// Loading saved files into event lists: headers, event kinds and lengths, running status
// across loads, tempo and event times, long events and long tracks, leading deltas, and
// data that ends too soon; reading files whole, and refusing names that are not regular
// files and files too large.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "playback/MidiSong.h"
#include "support/RecordingWindow.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"

namespace {

const char* const GenericMessage = "エラーが起きました。";

std::unique_ptr<CMidiSong> LoadSong(const SmfBytes& file) { return std::make_unique<CMidiSong>(file); }

std::unique_ptr<CMidiSong> LoadTrack(const SmfBytes& events)
{
    return LoadSong(SmfFile(0, 480, {events}));
}

std::vector<std::string> Generic(int count) { return std::vector<std::string>(count, GenericMessage); }

const CMidiEvent& EventAt(const CMidiSong& song, int index) { return song.eventList->events[index]; }

std::vector<int> Lengths(const CMidiSong& song)
{
    std::vector<int> lengths;
    for (int index = 0; index < song.eventList->Count(); ++index) lengths.push_back(EventAt(song, index).length);
    return lengths;
}

std::vector<int> Deltas(const CMidiSong& song)
{
    std::vector<int> deltas;
    for (int index = 0; index < song.eventList->Count(); ++index) deltas.push_back(EventAt(song, index).delta);
    return deltas;
}

TEST(MidiSong, FormatZeroTrackGivesOneEventPerEventInFileOrder)
{
    RecordingWindow window;
    auto song = LoadTrack({
        0x00, 0x90, 0x3C, 0x40,         // delta 0, note on 3C, channel 0
        0x00, 0x3E, 0x40,               // delta 0, running status: note on 3E
        0x83, 0x60, 0x85, 0x3C, 0x7F,   // delta 480, note off, channel 5, velocity 7F
        0x00, 0xC3, 0x10,               // program change 10, channel 3
        0x00, 0xE3, 0x00, 0x40,         // pitch bend
        0x00, 0xB1, 0x07, 0x64,         // control change
        0x00, 0xA2, 0x3C, 0x10,         // key pressure
        0x00, 0xD4, 0x40,               // channel pressure
        0x00, 0xFF, 0x2F, 0x00,         // end of track
    });
    ASSERT_NE(song->eventList, nullptr);
    const CEventList& list = *song->eventList;
    EXPECT_EQ(song->division, 480);
    EXPECT_EQ(list.tempo, 500000);
    EXPECT_EQ(list.playPosition, 0);
    ASSERT_EQ(list.Count(), 9);
    EXPECT_EQ(Lengths(*song), (std::vector<int>{3, 3, 3, 2, 3, 3, 3, 2, 3}));
    EXPECT_EQ(Deltas(*song), (std::vector<int>{0, 0, 480, 0, 0, 0, 0, 0, 0}));

    const CMidiEvent& second = EventAt(*song, 1);
    EXPECT_EQ(second.kind, 0x90);
    EXPECT_EQ(second.channel, 0);
    EXPECT_EQ(second.note, 0x3E);
    EXPECT_EQ(second.velocity, 0x40);
    EXPECT_EQ(std::vector<int>(second.data, second.data + 3), (std::vector<int>{0x90, 0x3E, 0x40}));
    const CMidiEvent& noteOff = EventAt(*song, 2);
    EXPECT_EQ(noteOff.kind, 0x80);
    EXPECT_EQ(noteOff.channel, 5);
    EXPECT_EQ(noteOff.note, 0x3C);
    EXPECT_EQ(noteOff.velocity, 0x7F);
    const CMidiEvent& program = EventAt(*song, 3);
    EXPECT_EQ(program.kind, 0xC0);
    EXPECT_EQ(program.channel, 3);
    EXPECT_EQ(program.program, 0x10);
    const CMidiEvent& bend = EventAt(*song, 4);
    EXPECT_EQ(bend.kind, 0xE0);
    EXPECT_EQ(std::vector<int>(bend.data, bend.data + 3), (std::vector<int>{0xE3, 0x00, 0x40}));
    std::vector<int> kinds;
    for (int index = 5; index < list.Count(); ++index) kinds.push_back(EventAt(*song, index).kind);
    EXPECT_EQ(kinds, (std::vector<int>{0xB0, 0xA0, 0xD0, 0xFF}));
    EXPECT_TRUE(window.Messages().empty());
}

// A RIFF MIDI file plays the Standard MIDI File of its data chunk, merged like any other.
TEST(MidiSong, ARiffMidiFileIsReadByItsDataChunk)
{
    RecordingWindow window;
    const SmfBytes smf = SmfFile(1, 240, {{0x00, 0x90, 0x3C, 0x40, 0x81, 0x70, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00},
                                          {0x78, 0xC1, 0x05, 0x00, 0xFF, 0x2F, 0x00}});
    const auto plain = LoadSong(smf);
    const auto riff = LoadSong(RiffMidi({RiffChunk("LIST", SmfBytes(5, 'i')), RiffChunk("data", smf),
                                         RiffChunk("LIST", {1, 2})}));
    ASSERT_NE(riff->eventList, nullptr);
    EXPECT_EQ(riff->division, 240);
    EXPECT_EQ(riff->file, plain->file);
    EXPECT_EQ(Deltas(*riff), Deltas(*plain));
    EXPECT_EQ(Lengths(*riff), Lengths(*plain));
    EXPECT_EQ(riff->eventList->Count(), 4);   // both tracks merged, one end of track
    EXPECT_TRUE(window.Messages().empty());
}

TEST(MidiSong, RunningStatusCarriesOverFromThePreviousLoad)
{
    RecordingWindow window;
    const SmfBytes opensUnderRunningStatus = {0x00, 0x3C, 0x40,   // delta 0, data bytes 3C 40
                                              0x00, 0xFF, 0x2F, 0x00};

    auto first = LoadTrack(opensUnderRunningStatus);   // nothing to run on yet
    ASSERT_NE(first->eventList, nullptr);
    EXPECT_EQ(first->eventList->Count(), 0);
    EXPECT_EQ(window.Messages(), Generic(1));

    LoadTrack({0x00, 0x92, 0x30, 0x40});   // ends on a note on, channel 2, without end of track
    auto song = LoadTrack(opensUnderRunningStatus);
    ASSERT_EQ(song->eventList->Count(), 2);
    const CMidiEvent& event = EventAt(*song, 0);
    EXPECT_EQ(event.kind, 0x90);
    EXPECT_EQ(event.channel, 2);
    EXPECT_EQ(event.note, 0x3C);
    EXPECT_EQ(event.length, 3);
    EXPECT_EQ(event.data[0], 0x92);
    EXPECT_EQ(window.Messages(), Generic(1));
}

TEST(MidiSong, TempoIsTheFirstSetTempoAsTheFileGivesIt)
{
    struct Case {
        SmfBytes tempos;
        int tempo;
    };
    const std::vector<Case> cases = {
        {{}, 500000},
        {{0x00, 0xFF, 0x51, 0x03, 0x0A, 0x2C, 0x2B}, 666667},   // not rounded to 89 a minute
        {{0x00, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80,
          0x60, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 400000},   // 400000, then 500000
        {{0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00,
          0x00, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80}, 400000},   // 0 gives no tempo, then 400000
    };
    for (const Case& tempoCase : cases) {
        RecordingWindow window;
        auto song = LoadTrack(Join({tempoCase.tempos, {0x00, 0x90, 0x3C, 0x40}, EndOfTrack}));
        EXPECT_EQ(song->eventList->tempo, tempoCase.tempo);
        EXPECT_EQ(song->eventList->Count(), static_cast<int>(tempoCase.tempos.size() / 7 + 2));
        EXPECT_TRUE(window.Messages().empty());
    }
}

std::vector<long long> Times(const CMidiSong& song)
{
    std::vector<long long> times;
    for (int index = 0; index < song.eventList->Count(); ++index) times.push_back(EventAt(song, index).time);
    return times;
}

constexpr long long Ms = 1000000;   // nanoseconds

TEST(MidiSong, EventTimesFollowTheTempoMapExactly)
{
    struct Case {
        const char* name;
        int division;
        SmfBytes events;
        std::vector<long long> times;
    };
    const SmfBytes noteOn = {0x90, 0x3C, 0x40};
    const SmfBytes tempo250000 = {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90};
    const std::vector<Case> cases = {
        {"each Set Tempo holds from its own tick", 480,
         Join({{0x00}, noteOn,                  // tick 0
               {0x83, 0x60}, tempo250000,       // tick 480: 500 ms, then 250 ms a quarter
               {0x83, 0x60}, noteOn,            // tick 960
               {0x81, 0x70}, noteOn}),          // tick 1200
         {0, 500 * Ms, 750 * Ms, 875 * Ms}},
        {"the first event's delta counts for nothing", 480,
         Join({{0x83, 0x60}, noteOn, {0x83, 0x60}, noteOn}), {0, 500 * Ms}},
        {"a Set Tempo of 0 changes nothing", 480,
         Join({{0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}, {0x83, 0x60}, noteOn}), {0, 500 * Ms}},
        {"25 frames of 40 ticks, tempo ignored", 0xE728,
         Join({{0x00}, tempo250000, {0x87, 0x68}, noteOn, {0x83, 0x74}, noteOn}),   // 1000, 500 ticks
         {0, 1000 * Ms, 1500 * Ms}},
        {"29.97 frames of 30 ticks", 0xE31E,
         Join({{0x00}, noteOn, {0xC6, 0x1F}, noteOn}), {0, 10000 * Ms}},   // 8991 ticks
        {"100 frames of 10 ticks, taken as they stand", 0x9C0A,
         Join({{0x00}, noteOn, {0x81, 0x7A}, noteOn}), {0, 250 * Ms}},     // 250 ticks
        {"division 0: every event at once", 0,
         Join({{0x00}, noteOn, {0x83, 0x60}, noteOn}), {0, 0}},
        {"time code of 0 ticks a frame: every event at once", 0xE700,
         Join({{0x00}, noteOn, {0x83, 0x60}, noteOn}), {0, 0}},
    };
    for (const Case& timing : cases) {
        SCOPED_TRACE(timing.name);
        auto song = LoadSong(SmfFile(0, timing.division, {timing.events}));
        song->TimeEvents();
        EXPECT_EQ(Times(*song), timing.times);
    }

    // 384 ticks of 5.2083 ms at division 96: no rounding adds up, 2 s to the nanosecond.
    SmfBytes ticks = {0x00, 0x90, 0x3C, 0x40};
    for (int tick = 0; tick < 384; ++tick) ticks.insert(ticks.end(), {0x01, 0x3C, 0x40});
    auto song = LoadSong(SmfFile(0, 96, {ticks}));
    song->TimeEvents();
    EXPECT_EQ(Times(*song)[1], 5208333);
    EXPECT_EQ(Times(*song).back(), 2000 * Ms);
}

TEST(MidiSong, MetaAndExclusiveEventsTakeTheirFullLengths)
{
    RecordingWindow window;
    auto song = LoadTrack(Join({
        {0x00, 0xFF, 0x00, 0x02, 0x00, 0x01,                  // sequence number: 5
         0x00, 0xFF, 0x20, 0x01, 0x05,                        // channel prefix: 4
         0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,      // time signature: 7
         0x00, 0xFF, 0x59, 0x02, 0x00, 0x00,                  // key signature: 5
         0x00, 0xFF, 0x54, 0x05, 0x60, 0x00, 0x00, 0x00, 0x00,   // time-code offset: 8
         0x00, 0xFF, 0x21, 0x01, 0x00,                        // port: 2 + 1 + 1
         0x00, 0xFF, 0x7F, 0x02, 0x41, 0x42,                  // sequencer-specific: 2 + 1 + 2
         0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,      // exclusive: 7
         0x00, 0xF7, 0x02, 0x01, 0x02},                       // escape: 2 + 2
        TextMetaEvent(0x03, 200),                             // 2 + 2 + 200
        EndOfTrack,
    }));
    EXPECT_EQ(Lengths(*song), (std::vector<int>{5, 4, 7, 5, 8, 4, 5, 7, 4, 204, 3}));
    const CMidiEvent& text = EventAt(*song, 9);
    EXPECT_EQ(text.kind, 0xFF);
    EXPECT_EQ(text.dataSize, 204);
    EXPECT_EQ(std::vector<int>(text.data, text.data + 4), (std::vector<int>{0xFF, 0x03, 0x81, 0x48}));
    EXPECT_EQ(text.data[203], 'a');
    EXPECT_TRUE(window.Messages().empty());
}

SmfBytes Bytes(const CMidiEvent& event) { return SmfBytes(event.data, event.data + event.dataSize); }

// An F0 event keeps the message it sends: its length, of one byte or more, left out.
TEST(MidiSong, ExclusiveAndLongEventsAreKeptWhole)
{
    SmfBytes payload(299, 0x01);
    payload.push_back(0xF7);
    SmfBytes text = TextMetaEvent(0x03, 300);   // FF 03 82 2C, then 300 letters
    text.erase(text.begin());                   // without its delta
    struct Case {
        const char* name;
        SmfBytes event;   // after delta 0
        int length;
        SmfBytes kept;
    };
    const std::vector<Case> cases = {
        {"exclusive, length 5", {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 7,
         {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {"exclusive, length 300 in two bytes", Join({{0xF0, 0x82, 0x2C}, payload}), 303, Join({{0xF0}, payload})},
        {"exclusive of nothing but its F7", {0xF0, 0xF7}, 2, {0xF0}},
        {"escape, kept as it stands", {0xF7, 0x02, 0x01, 0x02}, 4, {0xF7, 0x02, 0x01, 0x02}},
        {"text of 300 letters", text, 304, text},
    };
    for (const Case& kept : cases) {
        SCOPED_TRACE(kept.name);
        RecordingWindow window;
        auto song = LoadTrack(Join({{0x00}, kept.event, {0x00, 0x90, 0x3C, 0x40}}));
        ASSERT_EQ(song->eventList->Count(), 2);
        EXPECT_EQ(EventAt(*song, 0).length, kept.length);
        EXPECT_EQ(Bytes(EventAt(*song, 0)), kept.kept);
        EXPECT_EQ(Bytes(EventAt(*song, 1)), (SmfBytes{0x90, 0x3C, 0x40}));
        EXPECT_TRUE(window.Messages().empty());
    }
}

TEST(MidiSong, MetaEventsOfAnyTypeAreSteppedOverByTheirOwnLength)
{
    RecordingWindow window;
    SmfBytes longData(130, 'x');
    auto song = LoadTrack(Join({
        {0x00, 0xFF, 0x09, 0x05, 'P', 'o', 'r', 't', '1'},   // device name: 2 + 1 + 5
        {0x00, 0xFF, 0x08, 0x01, 0x41},                       // type 08: 2 + 1 + 1
        {0x00, 0xFF, 0x60, 0x81, 0x02}, longData,             // type 60, 130 bytes: 2 + 2 + 130
        {0x00, 0x90, 0x3C, 0x40,                              // note on
         0x00, 0xFF, 0x01, 0x01, 0x41,                        // text: running status FF
         0x00, 0x09, 0x01, 0x41},                             // running: device name, 1 byte
        {0x00, 0x80, 0x3C, 0x40},                             // note off
        EndOfTrack,
    }));
    EXPECT_EQ(Lengths(*song), (std::vector<int>{8, 4, 134, 3, 4, 4, 3, 3}));
    EXPECT_EQ(EventAt(*song, 6).kind, 0x80);
    EXPECT_TRUE(window.Messages().empty());
}

TEST(MidiSong, HeaderProblems)
{
    struct Case {
        const char* name;
        SmfBytes file;
        bool hasList;
        int events;
        int messages;
    };
    const SmfBytes track = TrackChunk({0x00, 0x90, 0x3C, 0x40});   // delta 0, note on
    const std::vector<Case> cases = {
        {"two tracks in format 0", Join({SmfHeader(0, 2, 480), track}), true, 1, 1},
        {"no MThd", Join({{'R', 'I', 'F', 'F', 0, 0, 0, 6,   // wrong tag, length 6
                           0, 0, 0, 1, 0x01, 0xE0},          // format 0, one track, 480
                          track}),
         false, 0, 1},
        {"no MTrk", Join({SmfHeader(0, 1, 480),
                          {'X', 'T', 'r', 'k', 0, 0, 0, 4,   // wrong tag, length 4
                           0x00, 0x90, 0x3C, 0x40}}),        // delta 0, note on
         true, 1, 1},
        {"header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6,   // tag, length 6
                              0, 0, 0},                         // format 0, then nothing
         false, 0, 1},
        {"track header cut short", Join({SmfHeader(0, 1, 480), {'M', 'T', 'r', 'k'}}), true, 0, 1},
        {"format 2 refused by the merge", Join({SmfHeader(2, 1, 480), track}), false, 0, 2},
        {"nothing read", {}, false, 0, 1},
    };
    for (const Case& header : cases) {
        SCOPED_TRACE(header.name);
        RecordingWindow window;
        auto song = LoadSong(header.file);
        EXPECT_EQ(song->eventList != nullptr, header.hasList);
        if (song->eventList) {
            EXPECT_EQ(song->eventList->Count(), header.events);
        }
        EXPECT_EQ(window.Messages(), Generic(header.messages));
    }
}

TEST(MidiSong, DivisionIsReadAsAnUnsignedWordAndZeroIsKept)
{
    RecordingWindow window;
    EXPECT_EQ(LoadSong(SmfFile(0, 0xE728, {EndOfTrack}))->division, 0xE728);
    EXPECT_EQ(LoadSong(SmfFile(0, 0, {EndOfTrack}))->division, 0);
    EXPECT_TRUE(window.Messages().empty());
}

TEST(MidiSong, FormatOneIsMergedThenParsed)
{
    RecordingWindow window;
    auto song = LoadSong(SmfFile(1, 96, {
        {0x00, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80, 0x00, 0xFF, 0x2F, 0x00},   // tempo 150
        {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00},        // running status
    }));
    ASSERT_NE(song->eventList, nullptr);
    EXPECT_EQ(song->division, 96);
    EXPECT_EQ(song->file.size(), 22u + 7 + 3 + 4 + 4 + 4);
    EXPECT_EQ(song->eventList->tempo, 400000);
    EXPECT_EQ(Deltas(*song), (std::vector<int>{0, 0, 0, 96, 0}));
    EXPECT_EQ(Bytes(EventAt(*song, 3)), (SmfBytes{0x90, 0x3C, 0x00}));
    EXPECT_TRUE(window.Messages().empty());
}

// A track ends at its End of Track: what some programs write after it, up to the chunk's
// end or the file's, is neither parsed nor reported, in a file of one track or of several.
TEST(MidiSong, BytesAfterEndOfTrackAreNoEvents)
{
    const SmfBytes notes = {
        0x00, 0x90, 0x3C, 0x40,   // delta 0, note on
        0x83, 0x60, 0x3C, 0x00,   // delta 480, running status: note off
    };
    const SmfBytes padding = {0x00, 0x00, 0x00, 0x00};
    struct Case {
        const char* name;
        SmfBytes file;
    };
    const Case cases[] = {
        {"format 0, four zero bytes", SmfFile(0, 480, {Join({notes, EndOfTrack, padding})})},
        {"format 0, a stray event and a second chunk",
         Join({SmfFile(0, 480, {Join({notes, EndOfTrack, {0x00, 0x91, 0x40, 0x40}})}), TrackChunk(notes)})},
        {"format 1, four zero bytes in each track",
         SmfFile(1, 480, {Join({notes, EndOfTrack, padding}), Join({EndOfTrack, padding})})},
    };
    for (const Case& padded : cases) {
        SCOPED_TRACE(padded.name);
        RecordingWindow window;
        auto song = LoadSong(padded.file);
        ASSERT_NE(song->eventList, nullptr);
        std::vector<int> kinds;
        for (const CMidiEvent& event : song->eventList->events) kinds.push_back(event.kind);
        EXPECT_EQ(kinds, (std::vector<int>{0x90, 0x90, 0xFF}));
        EXPECT_TRUE(song->eventList->events.back().IsEndOfTrack());
        EXPECT_TRUE(window.Messages().empty());
    }
}

TEST(MidiSong, TrimLeadingDeltasZeroesEverythingBeforeTheFirstNoteOn)
{
    auto song = LoadTrack({0x10, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // tempo at 16
                           0x20, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,
                           0x30, 0xC0, 0x05,
                           0x40, 0x91, 0x3C, 0x00,                    // note on, velocity 0
                           0x50, 0x81, 0x3C, 0x00});
    song->TrimLeadingDeltas();
    EXPECT_EQ(Deltas(*song), (std::vector<int>{0, 0, 0, 0x40, 0x50}));

    auto noNotes = LoadTrack({0x10, 0xC0, 0x05, 0x20, 0x80, 0x3C, 0x00, 0x30, 0xFF, 0x2F, 0x00});
    noNotes->TrimLeadingDeltas();
    EXPECT_EQ(Deltas(*noNotes), (std::vector<int>{0, 0, 0}));
}

TEST(MidiSong, DataThatEndsTooSoonEndsTheListWithOneMessage)
{
    struct Case {
        const char* name;
        SmfBytes tail;   // after one complete note on
    };
    const std::vector<Case> cases = {
        {"channel event cut short", {0x00, 0x90, 0x3C}},
        {"running status event cut short", {0x00, 0x3C}},
        {"delta cut short", {0x81}},
        {"delta with no event", {0x00}},
        {"endless delta", {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40}},
        {"exclusive without F7", {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01}},
        {"escape cut short", {0x00, 0xF7, 0x03, 0x01}},
        {"meta type missing", {0x00, 0xFF}},
        {"set tempo cut short", {0x00, 0xFF, 0x51, 0x03, 0x07}},
        {"text length past the end", {0x00, 0xFF, 0x01, 0x81, 0x00, 0x41}},
        {"device name length past the end", {0x00, 0xFF, 0x09, 0x05, 'P'}},
        {"endless text length", {0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x01}},
    };
    for (const Case& truncated : cases) {
        SCOPED_TRACE(truncated.name);
        RecordingWindow window;
        auto song = LoadTrack(Join({{0x00, 0x90, 0x3C, 0x40}, truncated.tail}));
        ASSERT_NE(song->eventList, nullptr);
        EXPECT_EQ(song->eventList->Count(), 1);
        EXPECT_EQ(song->eventList->tempo, 500000);
        EXPECT_EQ(window.Messages(), Generic(1));
    }
}

TEST(MidiSong, ALongTrackIsListedWhole)
{
    RecordingWindow window;
    const int count = 200000;   // more than 65536
    auto song = LoadTrack(RunningProgramChanges(count));
    ASSERT_EQ(song->eventList->Count(), count);
    for (int index : {65535, 65536, count - 1}) {
        EXPECT_EQ(EventAt(*song, index).program, index & 0x7F) << index;
        EXPECT_EQ(Bytes(EventAt(*song, index)), (SmfBytes{0xC0, static_cast<unsigned char>(index & 0x7F)}));
    }
    EXPECT_TRUE(window.Messages().empty());
}

class ReadMidiFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(directory_.Entered()); }

    std::string WriteFile(const char* name, const SmfBytes& bytes)
    {
        WriteFileBytes(directory_.File(name), bytes);
        return directory_.File(name);
    }

    TempDirectory directory_;
};

TEST_F(ReadMidiFileTest, ReadsFilesWholeUpTo16MiBAndRefusesLargerOnes)
{
    RecordingWindow window;
    SmfBytes song = SmfFile(0, 480, {EndOfTrack});
    EXPECT_EQ(ReadMidiFile(WriteFile("song.mid", song).c_str()), song);

    std::string largest = WriteFile("largest.mid", song);
    ASSERT_EQ(truncate(largest.c_str(), MidiFileMostBytes), 0);
    MidiFileBytes read = ReadMidiFile(largest.c_str());
    ASSERT_EQ(read.size(), static_cast<std::size_t>(MidiFileMostBytes));
    EXPECT_TRUE(std::equal(song.begin(), song.end(), read.begin()));
    EXPECT_TRUE(window.Messages().empty());

    std::string larger = WriteFile("larger.mid", song);
    ASSERT_EQ(truncate(larger.c_str(), MidiFileMostBytes + 1), 0);
    EXPECT_TRUE(ReadMidiFile(larger.c_str()).empty());
    EXPECT_EQ(window.Messages(), Generic(1));
}

TEST_F(ReadMidiFileTest, MissingFileShowsAMessageAndReadsNothing)
{
    RecordingWindow window;
    EXPECT_TRUE(ReadMidiFile(directory_.File("missing.mid").c_str()).empty());
    EXPECT_EQ(window.Messages(), Generic(1));
}

TEST_F(ReadMidiFileTest, NamesThatAreNotRegularFilesAreRefusedWithoutWaiting)
{
    ASSERT_EQ(mkfifo(directory_.File("fifo.mid").c_str(), 0600), 0);   // no writer: an open would wait
    ASSERT_EQ(mkdir(directory_.File("directory.mid").c_str(), 0700), 0);
    for (const std::string& path : {directory_.File("fifo.mid"), directory_.File("directory.mid"),
                                    std::string("/dev/zero")}) {
        RecordingWindow window;
        EXPECT_TRUE(ReadMidiFile(path.c_str()).empty()) << path;
        EXPECT_EQ(window.Messages(), Generic(1)) << path;
    }
}

}  // namespace
