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
        0x00, 0xA0, 0x3C, 0x10,                          // polyphonic pressure: not sent
        0x00, 0xD0, 0x10,                                // channel pressure: not sent
        0x00, 0xFF, 0x01, 0x03, 'a', 'b', 'c',           // text meta event: not sent
        0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,  // exclusive, length 5
        0x00, 0xF7, 0x02, 0x01, 0x02,                    // escape, length 2
        0x00, 0xFF, 0x2F, 0x00,                          // end of track: not sent
    };
    EXPECT_EQ(Play(480, track), 0);
    std::vector<std::string> expected = {
        "open", gmSystemOn,
        "short c5 10 00", "short 92 3c 64", "short 90 3e 00", "short 80 3c 00",
        "short e3 00 40", "short b1 07 64", "long f0 7e 7f 09 01 f7", "long f7 02 01 02",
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

TEST_F(PlayerTiming, DelayIsTheDeltaAtTheListsTempoAndDivision)
{
    struct Case {
        SmfBytes tempo;
        double expected;
    };
    const Case cases[] = {
        {{}, 500.0},                                          // 120 beats per minute
        {{0x00, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80}, 400.0},   // Set Tempo 400000: 150
    };
    for (const Case& c : cases) {
        unlink(log_.c_str());
        SmfBytes track = Join({c.tempo, {0x00, 0x90, 0x3C, 0x64},   // note-on
                               {0x83, 0x60, 0x80, 0x3C, 0x40},       // 480 ticks later: note-off
                               EndOfTrack});
        EXPECT_EQ(Play(480, track), 0);
        double wait = Gap("short 90 3c 64", "short 80 3c 00");
        EXPECT_GE(wait, c.expected - 5.0);
        EXPECT_LT(wait, c.expected + 100.0);
    }
}

TEST_F(PlayerTiming, EachDeltaConvertsOnItsOwnWithNoRemainderCarried)
{
    // At division 96 one tick is 5.2 ms and waits 5 ms: 384 of them take 1920 ms, not 2000.
    SmfBytes track = Join({{0x00, 0x90, 0x3C, 0x64}, Repeated({0x01, 0xB0, 0x07, 0x64}, 384), EndOfTrack});
    EXPECT_EQ(Play(96, track), 0);
    std::vector<LogLine> controls = LinesStartingWith(Sent(), "short b0");
    ASSERT_EQ(controls.size(), 384u);
    double span = controls.back().milliseconds - LinesStartingWith(Sent(), "short 90").front().milliseconds;
    EXPECT_GE(span, 1900.0);
    EXPECT_LT(span, 1975.0);
}

TEST_F(PlayerTiming, EventsDueTogetherGoOutInOneFiring)
{
    struct Case {
        int division;
        unsigned char delta;
    };
    // A delta of 0, and one tick at division 960 (0.52 ms, converting to 0).
    for (Case c : {Case{480, 0}, Case{960, 1}}) {
        unlink(log_.c_str());
        SmfBytes track = Join({{0x00, 0x90, 0x3C, 0x64}, Repeated({c.delta, 0xB0, 0x07, 0x64}, 200), EndOfTrack});
        EXPECT_EQ(Play(c.division, track), 0);
        std::vector<LogLine> sent = LinesStartingWith(Sent(), "short");
        ASSERT_EQ(sent.size(), 201u);
        // In separate firings, at least a period of 1 ms apart, 200 events would take 200 ms.
        EXPECT_LT(sent.back().milliseconds - sent.front().milliseconds, 100.0) << c.division;
    }
}
