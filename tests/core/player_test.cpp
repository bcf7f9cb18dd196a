// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "playback/MidiOutput.h"
#include "playback/MidiPlayer.h"
#include "playback/PlayLoop.h"
#include "platform/MidiOut.h"
#include "platform/TimerService.h"
#include "support/PlaybackFixture.h"
#include "support/SmfBytes.h"

namespace {

const char genericError[] = "エラーが起きました。";
const char gmSystemOn[] = "long f0 7e 7f 09 01 f7";

class PlayerTest : public PlaybackFixture {
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        g_playing = 1;
    }

    // Saves a format-0 file of track under name and plays it as the play thread would,
    // closing the device after it as the loop does after its last song.
    int Play(int division, const SmfBytes& track, const char* name = "0000_song.mid")
    {
        WriteFileBytes(directory_.File(name), SmfFile(0, division, {track}));
        int result = PlayFile(name);
        CloseMidiOut();
        return result;
    }

    std::vector<LogLine> Sent() { return ReadMidiLog(log_); }

    // Milliseconds from the first line with operation first to the next with operation then.
    double Gap(const std::string& first, const std::string& then)
    {
        std::vector<LogLine> lines = Sent();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].operation == first)
                for (std::size_t j = i + 1; j < lines.size(); ++j)
                    if (lines[j].operation == then)
                        return lines[j].milliseconds - lines[i].milliseconds;
        ADD_FAILURE() << first << " then " << then << " not logged";
        return -1;
    }
};

// n copies of the event bytes.
SmfBytes Repeated(const SmfBytes& event, int n)
{
    SmfBytes bytes;
    for (int i = 0; i < n; ++i)
        bytes.insert(bytes.end(), event.begin(), event.end());
    return bytes;
}

}  // namespace

TEST_F(PlayerTest, SendsEachKindAsItsTableSaysFramedByGmSystemOn)
{
    SmfBytes track = {
        0x00, 0xC5, 0x10,                                // program change, channel 5
        0x00, 0x92, 0x3C, 0x64,                          // note-on, channel 2
        0x00, 0x90, 0x3E, 0x00,                          // note-on, velocity 0
        0x00, 0x80, 0x3C, 0x40,                          // note-off, velocity 64
        0x00, 0xE3, 0x00, 0x40,                          // pitch bend
        0x00, 0xB1, 0x07, 0x64,                          // control change: volume
        0x00, 0xA4, 0x3C, 0x10,                          // polyphonic pressure, channel 4
        0x00, 0xD6, 0x10,                                // channel pressure, channel 6
        0x00, 0xFF, 0x01, 0x03, 'a', 'b', 'c',           // text meta event: not sent
        0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,  // exclusive, length 5
        0x00, 0xF7, 0x02, 0x01, 0x02,                    // escape, length 2
        0x00, 0xFF, 0x2F, 0x00,                          // end of track: not sent
    };
    EXPECT_EQ(Play(480, track), 0);
    std::vector<std::string> expected = {
        "open", gmSystemOn,
        "short c5 10 00", "short 92 3c 64", "short 90 3e 00", "short 80 3c 00",
        "short e3 00 40", "short b1 07 64", "short a4 3c 10", "short d6 10 00",
        "long f0 7e 7f 09 01 f7", "long f7 02 01 02",
        gmSystemOn, "reset", "close",
    };
    EXPECT_EQ(LoggedOperations(log_), expected);
    EXPECT_EQ(g_songPlaying, 0);
    EXPECT_TRUE(window_.Messages().empty());
    EXPECT_EQ(window_.BeepCount(), 0);
}

TEST_F(PlayerTest, ALongExclusiveEventGoesOutWhole)
{
    SmfBytes track = {0x00, 0xF0, 0x82, 0x2C};   // exclusive, length 300 in two bytes
    track.insert(track.end(), 299, 0x01);
    track.push_back(0xF7);
    track.insert(track.end(), {0x00, 0x90, 0x3C, 0x64});   // note-on
    track.insert(track.end(), EndOfTrack.begin(), EndOfTrack.end());
    EXPECT_EQ(Play(480, track), 0);
    std::string exclusive = "long f0";
    for (int i = 0; i < 299; ++i)
        exclusive += " 01";
    exclusive += " f7";
    std::vector<std::string> expected = {"open", gmSystemOn, exclusive, "short 90 3c 64", gmSystemOn, "reset", "close"};
    EXPECT_EQ(LoggedOperations(log_), expected);
    EXPECT_EQ(window_.BeepCount(), 0);
}

TEST_F(PlayerTest, EmptyEventListClosesTheDeviceAtOnce)
{
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Play(480, {}), SongUnplayable);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    std::vector<std::string> expected = {"open", gmSystemOn, "reset", "close"};
    EXPECT_EQ(LoggedOperations(log_), expected);
}

// The play loop says why, once, and ends playback.
TEST_F(PlayerTest, WithoutADeviceNothingIsLoadedAndWhyIsKept)
{
    WriteFileBytes(directory_.File("0000_song.mid"), SmfFile(0, 480, {EndOfTrack}));
    setenv("TUNEHOUND_SOUNDFONT", "/nonexistent/none.sf2", 1);
    struct Case {
        const char* setting;
        std::string cause;
    };
    const Case cases[] = {
        {"bogus", "TUNEHOUND_MIDI_OUT の「bogus」はどの出力でもありません"},
        {"log:", "TUNEHOUND_MIDI_OUT の「log:」はどの出力でもありません"},
        {"log:/nonexistent/midi.log", "ファイル「/nonexistent/midi.log」に書き込めません"},
        {"synth", "SoundFont「/nonexistent/none.sf2」がありません"},
    };
    for (const Case& c : cases) {
        setenv("TUNEHOUND_MIDI_OUT", c.setting, 1);
        RecordingWindow window;
        EXPECT_EQ(PlayFile("0000_song.mid"), NoMidiOutput) << c.setting;
        EXPECT_TRUE(window.Messages().empty()) << c.setting;
        EXPECT_EQ(MidiOutFailure(), c.cause);
    }
}

TEST_F(PlayerTest, ExclusiveMessageThatCannotGoOutBeeps)
{
    const unsigned char exclusive[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    SendSysEx(sizeof exclusive, exclusive);   // no device is open
    ASSERT_EQ(window_.BeepCount(), 1);
    EXPECT_EQ(window_.Calls().back().text, "1000 1000");
}

TEST_F(PlayerTest, WaitTheTimerRefusesEndsTheSongAndSaysSo)
{
    SmfBytes track = Join({
        {0x00, 0x90, 0x3C, 0x64},               // note-on
        {0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x40},   // 268435455 ticks later (77 hours): note-off
        EndOfTrack,
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Play(480, track), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    std::vector<std::string> expected = {"open", gmSystemOn, "short 90 3c 64", gmSystemOn, "reset", "close"};
    EXPECT_EQ(LoggedOperations(log_), expected);
    EXPECT_EQ(window_.Messages(), std::vector<std::string>{genericError});
    EXPECT_EQ(g_songPlaying, 0);
}

TEST_F(PlayerTest, TimerRefusedAtTheStartSaysSoAndEndsTheSong)
{
    StopTimerService();   // from now on every timer is refused
    SmfBytes track = Join({{0x00, 0x90, 0x3C, 0x64}, EndOfTrack});
    EXPECT_EQ(Play(480, track), 0);
    std::vector<std::string> expected = {"open", gmSystemOn, gmSystemOn, "reset", "close"};
    EXPECT_EQ(LoggedOperations(log_), expected);
    EXPECT_EQ(window_.Messages(), std::vector<std::string>{genericError});
    EXPECT_EQ(g_songPlaying, 0);
}

TEST_F(PlayerTest, DivisionZeroPlaysTheWholeSongInOneFiring)
{
    SmfBytes track = Join({
        {0x00, 0x90, 0x3C, 0x64},         // note-on
        {0x83, 0x60, 0x80, 0x3C, 0x40},   // 480 ticks later: note-off
        EndOfTrack,
    });
    EXPECT_EQ(Play(0, track), 0);
    EXPECT_LT(Gap("short 90 3c 64", "short 80 3c 00"), 50.0);
    EXPECT_TRUE(window_.Messages().empty());
}

TEST_F(PlayerTest, StoppedPlaybackEndsTheSongAtTheNextFiring)
{
    SmfBytes track = Join({{0x00, 0x90, 0x3C, 0x64}, {0x83, 0x60, 0x80, 0x3C, 0x40}, EndOfTrack});
    g_playing = 0;
    EXPECT_EQ(Play(480, track), 0);
    std::vector<std::string> expected = {"open", gmSystemOn, gmSystemOn, "reset", "close"};
    EXPECT_EQ(LoggedOperations(log_), expected);
}

class PlayerTiming : public PlayerTest {};

TEST_F(PlayerTiming, FirstEventGoesOutOnePeriodAfterTheStartWhateverItsDelta)
{
    // Division 1 at 120 beats per minute: a period of 500 ms; the note-on's own delta
    // would be 2000 ms.
    SmfBytes track = Join({{0x04, 0x90, 0x3C, 0x64}, {0x00, 0x80, 0x3C, 0x40}, EndOfTrack});
    EXPECT_EQ(Play(1, track), 0);
    double wait = Gap(gmSystemOn, "short 90 3c 64");
    EXPECT_GE(wait, 495.0);
    EXPECT_LT(wait, 800.0);
}

TEST_F(PlayerTiming, EventsGoOutAtTheirTimesOverTheTempoMap)
{
    struct Case {
        const char* name;
        int division;
        SmfBytes track;   // a note-on, then events up to a note-off
        double expected;  // milliseconds from the note-on to the note-off
    };
    const SmfBytes tempo250000 = {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90};
    const Case cases[] = {
        {"a tempo change halfway", 480,
         Join({{0x00, 0x90, 0x3C, 0x64},            // note-on at 0
               {0x83, 0x60}, tempo250000,           // 480 ticks: 500 ms
               {0x83, 0x60, 0x80, 0x3C, 0x40},      // 480 ticks at the new tempo: 250 ms
               EndOfTrack}),
         750.0},
        // One tick is 2.604 ms: waits rounded tick by tick would take 600 or 900 ms.
        {"300 single ticks at division 96", 96,
         Join({{0x00}, tempo250000, {0x00, 0x90, 0x3C, 0x64},
               Repeated({0x01, 0xB0, 0x07, 0x64}, 299), {0x01, 0x80, 0x3C, 0x40}, EndOfTrack}),
         781.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(log_.c_str());
        EXPECT_EQ(Play(c.division, c.track), 0);
        double noteOn = LinesStartingWith(Sent(), "short 90").front().milliseconds;
        double noteOff = LinesStartingWith(Sent(), "short 80").front().milliseconds;
        EXPECT_NEAR(noteOff - noteOn, c.expected, 20.0);
    }
}

TEST_F(PlayerTiming, EventsDueTogetherGoOutInOneFiring)
{
    SmfBytes track = Join({{0x00, 0x90, 0x3C, 0x64}, Repeated({0x00, 0xB0, 0x07, 0x64}, 200), EndOfTrack});
    EXPECT_EQ(Play(480, track), 0);
    std::vector<LogLine> sent = LinesStartingWith(Sent(), "short");
    ASSERT_EQ(sent.size(), 201u);
    // In separate firings, at least a period of 1 ms apart, 200 events would take 200 ms.
    EXPECT_LT(sent.back().milliseconds - sent.front().milliseconds, 100.0);
}

namespace {

// A song shaped like a sequencer's export, of more than 262144 bytes and 65536 events,
// with what each channel must be sent and when.
struct LargeSong {
    SmfBytes file;
    std::vector<std::vector<std::string>> sent;   // each channel's messages, in order
    std::vector<std::vector<double>> due;         // their times, in milliseconds
};

constexpr int LargeSongDivision = 960;
const SmfBytes gsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

// The conductor track's tempo map: microseconds a quarter from each tick on.
const std::pair<long long, int> largeSongTempos[] = {{0, 300000}, {3000, 250000}, {6000, 350000}};

double LargeSongMilliseconds(long long tick)
{
    double milliseconds = 0;
    for (std::size_t i = 0; i < std::size(largeSongTempos); ++i) {
        long long from = largeSongTempos[i].first;
        long long to = i + 1 < std::size(largeSongTempos) ? largeSongTempos[i + 1].first : tick;
        if (tick <= from) break;
        milliseconds += (std::min(tick, to) - from) * largeSongTempos[i].second / 1000.0 / LargeSongDivision;
    }
    return milliseconds;
}

SmfBytes ConductorTrack()
{
    SmfBytes track = Join({
        {0x00, 0xFF, 0x03, 0x05, 'S', 'o', 'n', 'g', '1'},       // sequence name
        {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},       // time signature 4/4
        {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00},                   // key signature C major
    });
    long long tick = 0;
    for (const auto& [at, tempo] : largeSongTempos) {
        track = Join({track, VarLen(static_cast<unsigned long>(at - tick)),
                      {0xFF, 0x51, 0x03, static_cast<unsigned char>(tempo >> 16),
                       static_cast<unsigned char>(tempo >> 8), static_cast<unsigned char>(tempo)}});
        tick = at;
    }
    return Join({track, EndOfTrack});
}

// One instrument's track: its name, program and controllers, then short notes and chords
// under running status, each ended by a note-on of velocity 0, a pitch bend now and then.
class InstrumentTrack {
public:
    InstrumentTrack(int channel, LargeSong* song) : channel_(channel), song_(song) {}

    SmfBytes Build(int notes, std::mt19937* random)
    {
        Meta(0, {0xFF, 0x03, 0x04, 'P', 'a', 'r', 't'});
        Channel(0, 0xC0, {static_cast<unsigned char>(channel_ * 5)});   // program
        Channel(0, 0xB0, {0x07, 0x64});                                 // volume
        Channel(0, 0xB0, {0x0A, 0x40});                                 // pan, running status
        for (int note = 0; note < notes; ++note) {
            unsigned char key = static_cast<unsigned char>(36 + (*random)() % 48);
            Channel(static_cast<int>((*random)() % 3), 0x90, {key, 0x64});
            Channel(1 + static_cast<int>((*random)() % 2), 0x90, {key, 0x00});
            if (note % 64 == 63)
                Channel(0, 0xE0, {0x00, static_cast<unsigned char>(0x30 + note % 32)});
        }
        return Join({events_, EndOfTrack});
    }

private:
    void Meta(int delta, const SmfBytes& bytes) { Add(delta, bytes); }

    void Channel(int delta, int kind, const SmfBytes& data)
    {
        unsigned char status = static_cast<unsigned char>(kind | channel_);
        Add(delta, status == runningStatus_ ? data : Join({{status}, data}));
        runningStatus_ = status;
        char text[32];
        std::snprintf(text, sizeof text, "short %02x %02x %02x", status, data[0], data.size() > 1 ? data[1] : 0);
        song_->sent[channel_].push_back(text);
        song_->due[channel_].push_back(LargeSongMilliseconds(tick_));
    }

    void Add(int delta, const SmfBytes& bytes)
    {
        tick_ += delta;
        SmfBytes deltaBytes = VarLen(static_cast<unsigned long>(delta));
        events_.insert(events_.end(), deltaBytes.begin(), deltaBytes.end());
        events_.insert(events_.end(), bytes.begin(), bytes.end());
    }

    int channel_;
    LargeSong* song_;
    SmfBytes events_;
    long long tick_ = 0;
    unsigned char runningStatus_ = 0;
};

LargeSong BuildLargeSong()
{
    constexpr int channels = 15;
    LargeSong song;
    song.sent.resize(channels);
    song.due.resize(channels);
    std::mt19937 random(20240611);
    std::vector<SmfBytes> tracks = {ConductorTrack()};
    for (int channel = 0; channel < channels; ++channel) {
        SmfBytes track = InstrumentTrack(channel, &song).Build(3400, &random);
        if (channel == 0)
            track = Join({{0x00, 0xF0, 0x0A}, SmfBytes(gsReset.begin() + 1, gsReset.end()), track});   // length 10
        tracks.push_back(track);
    }
    song.file = SmfHeader(1, static_cast<int>(tracks.size()), LargeSongDivision);
    for (const SmfBytes& track : tracks)
        song.file = Join({song.file, TrackChunk(track)});
    return song;
}

}  // namespace

// Every event of each channel goes out in order at its time. The log's clock starts at the
// device's open, so the song's start on it is the median of the events' offsets from
// their times: none goes out before its time, and nearly all within a few milliseconds
// of it (a firing that wakes late, on a loaded machine, holds back the events meanwhile).
TEST_F(PlayerTiming, ALargeFormatOneFilePlaysWhole)
{
    LargeSong song = BuildLargeSong();
    std::size_t events = 0;
    for (const auto& channel : song.sent)
        events += channel.size();
    ASSERT_GT(song.file.size(), 300u * 1024);
    ASSERT_GT(events, 65536u);
    WriteFileBytes(directory_.File("0000_large.mid"), song.file);
    EXPECT_EQ(PlayFile("0000_large.mid"), 0);
    CloseMidiOut();

    std::vector<std::vector<std::string>> sent(song.sent.size());
    std::vector<double> lateness;
    for (const LogLine& line : LinesStartingWith(Sent(), "short")) {
        std::size_t channel = std::stoul(line.operation.substr(7, 1), nullptr, 16);
        ASSERT_LT(channel, sent.size()) << line.operation;
        std::size_t index = sent[channel].size();
        sent[channel].push_back(line.operation);
        if (index < song.due[channel].size())
            lateness.push_back(line.milliseconds - song.due[channel][index]);
    }
    for (std::size_t channel = 0; channel < sent.size(); ++channel)
        EXPECT_EQ(sent[channel], song.sent[channel]) << "channel " << channel;
    ASSERT_EQ(lateness.size(), events);
    std::sort(lateness.begin(), lateness.end());
    double start = lateness[events / 2];
    EXPECT_GT(lateness.front() - start, -2.0);
    EXPECT_LT(lateness[events * 9 / 10] - start, 10.0);

    std::string reset = "long";
    for (unsigned char byte : gsReset) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", byte);
        reset += hex;
    }
    std::vector<std::string> exclusive;
    for (const LogLine& line : LinesStartingWith(Sent(), "long"))
        exclusive.push_back(line.operation);
    EXPECT_EQ(exclusive, (std::vector<std::string>{gmSystemOn, reset, gmSystemOn}));
    EXPECT_TRUE(window_.Messages().empty());
}
