#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>

#include "playback/MidiPlayer.h"
#include "playback/PlayLoop.h"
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

    // Saves a format-0 file of track under name and plays it as the play thread would.
    int Play(int division, const SmfBytes& track, const char* name = "0000_song.mid")
    {
        WriteFileBytes(directory_.File(name), SmfFile(0, division, {track}));
        return PlayFile(name);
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

TEST_F(PlayerTest, ExclusiveEventLongerThanItsBlockIsNotSent)
{
    SmfBytes track = {0x00, 0xF0, 0x82, 0x2C};   // exclusive, length 300
    track.insert(track.end(), 299, 0x01);
    track.push_back(0xF7);
    track.insert(track.end(), {0x00, 0x90, 0x3C, 0x64});   // note-on
    track.insert(track.end(), EndOfTrack.begin(), EndOfTrack.end());
    EXPECT_EQ(Play(480, track), 0);
    std::vector<std::string> expected = {"open", gmSystemOn, "short 90 3c 64", gmSystemOn, "reset", "close"};
    EXPECT_EQ(LoggedOperations(log_), expected);
}

TEST_F(PlayerTest, EmptyEventListClosesTheDeviceAtOnce)
{
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Play(480, {}), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    std::vector<std::string> expected = {"open", gmSystemOn, "reset", "close"};
    EXPECT_EQ(LoggedOperations(log_), expected);
}

TEST_F(PlayerTest, WithoutADeviceEachFileShowsTheGenericMessageTwice)
{
    WriteFileBytes(directory_.File("0000_song.mid"), SmfFile(0, 480, {EndOfTrack}));
    unsetenv("TUNEHOUND_MIDI_OUT");
    setenv("TUNEHOUND_SOUNDFONT", "/nonexistent/none.sf2", 1);
    for (const char* setting : {"bogus", "log:", "synth"}) {
        setenv("TUNEHOUND_MIDI_OUT", setting, 1);
        RecordingWindow window;
        EXPECT_EQ(PlayFile("0000_song.mid"), -1) << setting;
        EXPECT_EQ(window.Messages(), std::vector<std::string>(2, genericError)) << setting;
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PlayerTest, ExclusiveMessageThatCannotGoOutBeeps)
{
    const unsigned char exclusive[] = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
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
