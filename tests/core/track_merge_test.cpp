// SPDX-License-Identifier: GPL-3.0-or-later
// Merging multi-track files into one track: order, timing, rebuilt status bytes, event
// lengths, long tracks, and the files that are refused without a byte read or written out
// of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "playback/TrackMerge.h"
#include "support/RecordingWindow.h"
#include "support/SmfBytes.h"

namespace {

const char* const GenericMessage = "エラーが起きました。";

struct MergeResult {
    bool merged;
    SmfBytes file;   // as the merge left it
};

MergeResult Merge(const SmfBytes& file)
{
    SmfBytes bytes = file;
    bool merged = MergeTracks(&bytes);
    return {merged, bytes};
}

// The merged file's header for division 480, then the track chunk around events.
SmfBytes MergedFile(const SmfBytes& events)
{
    return Join({SmfHeader(0, 1, 480), TrackChunk(Join({events, EndOfTrack}))});
}

TEST(TrackMerge, WorkedExampleMergesToTheExpectedFortyFourBytes)
{
    RecordingWindow window;
    SmfBytes file = SmfFile(1, 480, {
        {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // delta 0, set tempo 500000
         0x00, 0xFF, 0x2F, 0x00},                    // delta 0, end of track
        {0x00, 0xC0, 0x05,                           // delta 0, program change 5
         0x00, 0x90, 0x3C, 0x64,                     // delta 0, note on 3C
         0x60, 0x3C, 0x00,                           // delta 96, running status: 3C 00
         0x00, 0xFF, 0x2F, 0x00},                    // delta 0, end of track
    });
    const SmfBytes expected = {
        0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06,   // "MThd", 6
        0x00, 0x00, 0x00, 0x01, 0x01, 0xE0,               // format 0, one track, division 480
        0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x16,   // "MTrk", 22 bytes
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,         // round 1, track 0
        0x00, 0xC0, 0x05,                                 // round 1, track 1
        0x00, 0x90, 0x3C, 0x64,                           // round 2
        0x60, 0x90, 0x3C, 0x00,                           // round 3: m = 96, status rebuilt
        0x00, 0xFF, 0x2F, 0x00,                           // end of track
    };
    MergeResult result = Merge(file);
    EXPECT_TRUE(result.merged);
    EXPECT_EQ(result.file, expected);
    EXPECT_TRUE(window.Messages().empty());
}

TEST(TrackMerge, OneTrackKeepsEveryEventWholeWithItsStatusByte)
{
    const SmfBytes events = {
        0x00, 0xFF, 0x00, 0x02, 0x00, 0x01,                 // sequence number: 5 bytes
        0x00, 0xFF, 0x20, 0x01, 0x05,                       // channel prefix: 4 bytes
        0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,     // time signature: 7 bytes
        0x00, 0xFF, 0x59, 0x02, 0x00, 0x00,                 // key signature: 5 bytes
        0x00, 0xFF, 0x54, 0x05, 0x60, 0x00, 0x00, 0x00, 0x00,   // time-code offset: 8 bytes
        0x00, 0xFF, 0xF0, 0x01, 0x7E,                       // meta type F0: 2 + 1 + 1 bytes
        0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,     // exclusive through its F7
        0x00, 0xF7, 0x02, 0x01, 0x02,                       // escape: F7, length 2, 2 bytes
        0x00, 0xB0, 0x07, 0x64,                             // control change
        0x00, 0xD0, 0x40,                                   // channel pressure
        0x00, 0xE3, 0x00, 0x40,                             // pitch bend
        0x00, 0xA0, 0x3C, 0x10,                             // key pressure
    };
    SmfBytes text200 = TextMetaEvent(0x03, 200);   // FF 03 81 48, then 200 letters
    RecordingWindow window;
    MergeResult result = Merge(SmfFile(1, 480, {Join({events, text200, EndOfTrack})}));
    EXPECT_EQ(result.file, MergedFile(Join({events, text200})));
    EXPECT_TRUE(window.Messages().empty());
}

TEST(TrackMerge, RunningStatusIsRebuiltInsideAndAcrossTracksAndMerges)
{
    RecordingWindow window;
    SmfBytes first = SmfFile(1, 480, {
        {0x00, 0x90, 0x3C, 0x64,   // note on
         0x10, 0x3E, 0x64,         // running: note on 3E
         0x00, 0xC1, 0x05,         // program change
         0x10, 0x06,               // running: program change 6
         0x00, 0xF0, 0x7E, 0xF7,   // exclusive
         0x10, 0x01, 0x02, 0xF7,   // running exclusive: through the next F7
         0x00, 0xF7, 0x01, 0x05,   // escape
         0x10, 0x06,               // running escape: one byte
         0x00, 0x93, 0x3C, 0x40},  // note on, channel 3; no end of track
        {0x70, 0x40, 0x40},        // tick 112, running status left by track 0
    });
    const SmfBytes expected = {
        0x00, 0x90, 0x3C, 0x64,  0x10, 0x90, 0x3E, 0x64,
        0x00, 0xC1, 0x05,        0x10, 0xC1, 0x06,
        0x00, 0xF0, 0x7E, 0xF7,  0x10, 0xF0, 0x01, 0x02, 0xF7,
        0x00, 0xF7, 0x01, 0x05,  0x10, 0xF7, 0x06,
        0x00, 0x93, 0x3C, 0x40,  0x30, 0x93, 0x40, 0x40,
    };
    EXPECT_EQ(Merge(first).file, MergedFile(expected));

    // A file whose track is cut before its end of track leaves its status to the next merge.
    SmfBytes second = SmfFile(1, 480, {{0x00, 0x41, 0x41}});   // delta 0, running: 41 41
    EXPECT_EQ(Merge(second).file, MergedFile({0x00, 0x93, 0x41, 0x41}));
    EXPECT_TRUE(window.Messages().empty());
}

TEST(TrackMerge, DataBytesWithoutAChannelRunningStatusAreDroppedWithCode110)
{
    RecordingWindow window;
    // At start the running status is 0; after a meta event it is FF. A refused data byte
    // is read again as the next delta, and the byte after it as the event.
    SmfBytes file = SmfFile(1, 480, {
        {0x00, 0x3C,                     // delta 0, data byte under status 0: dropped
         0x00,                           // after delta 0x3C, a data byte: dropped
         0xFF, 0x01, 0x01, 0x41,         // after delta 0, text "A"
         0x00, 0x3C,                     // delta 0, data byte under status FF: dropped
         0x00,                           // after delta 0x3C, a data byte: dropped
         0x90, 0x3C, 0x40,               // after delta 0, note on
         0x00, 0xFF, 0x2F, 0x00},
    });
    EXPECT_EQ(Merge(file).file, MergedFile({0x00, 0xFF, 0x01, 0x01, 0x41,
                                                0x00, 0x90, 0x3C, 0x40}));
    EXPECT_EQ(window.Messages(), std::vector<std::string>(4, GenericMessage));
}

TEST(TrackMerge, SimultaneousEventsGoOutOnePerTrackAndRoundInTrackOrder)
{
    SmfBytes file = SmfFile(1, 480, {
        {0x00, 0x90, 0x3C, 0x40,    // A at tick 0
         0x00, 0x90, 0x3D, 0x40,    // B at tick 0
         0x0A, 0x80, 0x3C, 0x00},   // D at tick 10
        {0x00, 0x91, 0x40, 0x40,    // C at tick 0
         0x0A, 0x81, 0x40, 0x00},   // E at tick 10
    });
    EXPECT_EQ(Merge(file).file, MergedFile({
        0x00, 0x90, 0x3C, 0x40,   // A
        0x00, 0x91, 0x40, 0x40,   // C
        0x00, 0x90, 0x3D, 0x40,   // B: track 0's second event at tick 0, next round
        0x0A, 0x80, 0x3C, 0x00,   // D
        0x00, 0x81, 0x40, 0x00,   // E
    }));
}

// The rounds as first described: every round takes the smallest wait among the tracks'
// next events, takes it off each of them, then writes in track order each one now due.
SmfBytes MergeByRounds(std::vector<std::vector<std::pair<int, SmfBytes>>> tracks)
{
    SmfBytes events;
    std::vector<size_t> cursors(tracks.size(), 0);
    for (;;) {
        int wait = -1;
        for (size_t track = 0; track < tracks.size(); ++track)
            if (cursors[track] < tracks[track].size() && (wait < 0 || tracks[track][cursors[track]].first < wait))
                wait = tracks[track][cursors[track]].first;
        if (wait < 0) return events;
        bool first = true;
        for (size_t track = 0; track < tracks.size(); ++track) {
            if (cursors[track] == tracks[track].size()) continue;
            auto& [delta, bytes] = tracks[track][cursors[track]];
            delta -= wait;
            if (delta != 0) continue;
            events = Join({events, VarLen(first ? wait : 0), bytes});
            first = false;
            ++cursors[track];
        }
    }
}

TEST(TrackMerge, ManyTracksMergeAsRoundByRound)
{
    std::mt19937 random(20261220);
    for (int file = 0; file < 200; ++file) {
        int trackCount = 1 + static_cast<int>(random() % 64);
        std::vector<std::vector<std::pair<int, SmfBytes>>> tracks(trackCount);
        SmfBytes chunks;
        for (int track = 0; track < trackCount; ++track) {
            SmfBytes trackBytes;
            int eventCount = static_cast<int>(random() % 40);
            for (int index = 0; index < eventCount; ++index) {
                // Mostly simultaneous events, now and then a wait of up to three delta bytes.
                int delta = random() % 3 ? static_cast<int>(random() % 3) : static_cast<int>(random() % 300000);
                SmfBytes bytes = {static_cast<unsigned char>(0x90 | track % 16),
                                  static_cast<unsigned char>(index & 0x7F), 0x40};
                tracks[track].push_back({delta, bytes});
                trackBytes = Join({trackBytes, VarLen(delta), bytes});
            }
            chunks = Join({chunks, TrackChunk(Join({trackBytes, EndOfTrack}))});
        }
        SmfBytes merged = Merge(Join({SmfHeader(1, trackCount, 480), chunks})).file;
        ASSERT_EQ(merged, MergedFile(MergeByRounds(tracks))) << "file " << file;
    }
}

TEST(TrackMerge, LongPauseInEveryTrackIsWrittenAsAThreeByteDelta)
{
    SmfBytes file = SmfFile(1, 480, {
        {0x00, 0x90, 0x3C, 0x40,
         0x82, 0xB8, 0x40, 0x80, 0x3C, 0x00},   // 40000 ticks later
        {0x00, 0x91, 0x40, 0x40,
         0x82, 0xB8, 0x40, 0x81, 0x40, 0x00,    // 40000 ticks later
         0x81, 0x00, 0xC1, 0x07},               // 128 ticks after that: the longest track
        {0x10, 0xC2, 0x01},                     // track 2 ends at tick 16
    });
    EXPECT_EQ(Merge(file).file, MergedFile({
        0x00, 0x90, 0x3C, 0x40,
        0x00, 0x91, 0x40, 0x40,
        0x10, 0xC2, 0x01,
        0x82, 0xB8, 0x30, 0x80, 0x3C, 0x00,   // 39984 ticks after tick 16
        0x00, 0x81, 0x40, 0x00,
        0x81, 0x00, 0xC1, 0x07,               // end of track follows the longest track
    }));
    SmfBytes pause = SmfFile(1, 480, {
        {0x82, 0xB8, 0x40, 0x90, 0x3C, 0x40},
        {0x82, 0xB8, 0x40, 0x91, 0x3C, 0x40},
    });
    EXPECT_EQ(Merge(pause).file, MergedFile({0x82, 0xB8, 0x40, 0x90, 0x3C, 0x40,
                                                 0x00, 0x91, 0x3C, 0x40}));
}

TEST(TrackMerge, MetaEventsOfAnyTypeAreSteppedOverByTheirOwnLengthAndKept)
{
    RecordingWindow window;
    SmfBytes longData(130, 'x');
    const SmfBytes events = Join({
        {0x00, 0xFF, 0x09, 0x05, 'P', 'o', 'r', 't', '1'},   // device name: 2 + 1 + 5 bytes
        {0x00, 0xFF, 0x08, 0x02, 0x41, 0x42},                 // type 08: 2 + 1 + 2 bytes
        {0x00, 0xFF, 0x60, 0x81, 0x02}, longData,             // type 60: 2 + 2 + 130 bytes
        {0x00, 0x90, 0x3C, 0x40},                             // note on
    });
    EXPECT_EQ(Merge(SmfFile(1, 480, {events})).file, MergedFile(events));
    EXPECT_TRUE(window.Messages().empty());
}

TEST(TrackMerge, AFileWithNoTracksGivesAnEmptyTrack)
{
    EXPECT_EQ(Merge(SmfHeader(1, 0, 480)).file, MergedFile({}));
}

// Two-byte events grow by half, so the merged file is longer than the one read.
TEST(TrackMerge, LongTracksMergeWholeWithTheirStatusBytesWrittenOut)
{
    RecordingWindow window;
    const int count = 70000;   // events a track: more than 65535, 140 KB of them
    SmfBytes events = RunningProgramChanges(count);
    SmfBytes expected;
    for (int index = 0; index < count; ++index) {
        const unsigned char programChange[] = {0x00, 0xC0, static_cast<unsigned char>(index & 0x7F)};
        expected.insert(expected.end(), programChange, programChange + 3);   // track 0's
        expected.insert(expected.end(), programChange, programChange + 3);   // track 1's, same round
    }
    MergeResult result = Merge(SmfFile(1, 480, {events, events}));
    EXPECT_TRUE(result.merged);
    EXPECT_EQ(result.file, MergedFile(expected));
    EXPECT_TRUE(window.Messages().empty());
}

TEST(TrackMerge, AFileLargerThan16MiBIsRefused)
{
    RecordingWindow window;
    SmfBytes file = SmfFile(1, 480, {{0x00, 0x90, 0x3C, 0x40}});
    file.resize(MidiFileMostBytes + 1);   // what follows the last chunk is not looked at
    EXPECT_FALSE(Merge(file).merged);
    EXPECT_EQ(window.Messages(), std::vector<std::string>(2, GenericMessage));
}

// Each refused file shows two generic messages and leaves the buffer as it was.
struct RefusedFile {
    const char* name;
    SmfBytes file;
};

void PrintTo(const RefusedFile& refused, std::ostream* out) { *out << refused.name; }

class TrackMergeRefusal : public testing::TestWithParam<RefusedFile> {};

TEST_P(TrackMergeRefusal, RefusesWithTwoMessagesAndLeavesTheBuffer)
{
    RecordingWindow window;
    const SmfBytes& file = GetParam().file;
    MergeResult result = Merge(file);
    EXPECT_FALSE(result.merged);
    EXPECT_EQ(result.file, file);
    EXPECT_EQ(window.Messages(), std::vector<std::string>(2, GenericMessage));
}

const SmfBytes NoteOn = {0x00, 0x90, 0x3C, 0x40};

INSTANTIATE_TEST_SUITE_P(, TrackMergeRefusal, testing::Values(
    RefusedFile{"FormatTwo", SmfFile(2, 480, {NoteOn})},
    RefusedFile{"TimeCodeDivision", SmfFile(1, 0xE728, {NoteOn})},   // -25 frames, 40 ticks
    RefusedFile{"HeaderCutShort", SmfBytes{'M', 'T', 'h', 'd', 0, 0, 0, 6,   // tag, length
                                           0, 1, 0, 1}},                     // format 1, one track
    RefusedFile{"FewerChunksThanTracks", Join({SmfHeader(1, 2, 480), TrackChunk(NoteOn)})},
    RefusedFile{"ChunkHeaderCutShort", Join({SmfHeader(1, 1, 480), {'M', 'T', 'r', 'k', 0}})},
    RefusedFile{"ChunkLengthPastTheEnd",
                Join({SmfHeader(1, 1, 480), {'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x05}, NoteOn})},
    RefusedFile{"ChunkLengthNegative",
                Join({SmfHeader(1, 1, 480), {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xF0}, NoteOn})},
    RefusedFile{"SixtyFiveTracks", Join({SmfHeader(1, 65, 480), TrackChunk(NoteOn)})},
    RefusedFile{"ChannelEventCutShort", SmfFile(1, 480, {{0x00, 0x90, 0x3C}})},   // no velocity
    RefusedFile{"RunningStatusEventCutShort",
                SmfFile(1, 480, {{0x00, 0x90, 0x3C, 0x40,    // delta 0, note on
                                  0x00, 0x3C}})},            // delta 0, running: one data byte
    RefusedFile{"DeltaWithoutEvent", SmfFile(1, 480, {{0x00, 0x90, 0x3C, 0x40, 0x00}})},
    RefusedFile{"DeltaCutShort", SmfFile(1, 480, {{0x81}})},   // continues past the chunk
    RefusedFile{"EndlessDelta", SmfFile(1, 480, {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F,   // five bytes
                                                  0x90, 0x3C, 0x40}})},
    RefusedFile{"UnterminatedExclusive", SmfFile(1, 480, {{0x00, 0xF0, 0x05, 0x7E, 0x7F}})},
    RefusedFile{"UnterminatedRunningExclusive",
                SmfFile(1, 480, {{0x00, 0xF0, 0xF7,          // delta 0, empty exclusive
                                  0x00, 0x01, 0x02}})},      // delta 0, running F0: no F7
    RefusedFile{"EscapeCutShort", SmfFile(1, 480, {{0x00, 0xF7, 0x03, 0x01}})},   // 3 bytes said
    RefusedFile{"MetaCutShort", SmfFile(1, 480, {{0x00, 0xFF, 0x51, 0x03, 0x07}})},   // tempo
    RefusedFile{"TextLengthPastTheEnd",
                SmfFile(1, 480, {{0x00, 0xFF, 0x01, 0x81, 0x00, 0x41}})},   // 128 letters said
    RefusedFile{"DeviceNameLengthPastTheEnd",
                SmfFile(1, 480, {{0x00, 0xFF, 0x09, 0x05, 'P'}})},          // 5 letters said
    RefusedFile{"EndlessTextLength",
                SmfFile(1, 480, {{0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x01}})}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

}  // namespace
