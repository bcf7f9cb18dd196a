// SPDX-License-Identifier: GPL-3.0-or-later
// Pause, resume and seek on a playing song, checked on the log backend: what goes out at
// each, and when the song's events go out after it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "playback/MidiPlayer.h"
#include "playback/PlayLoop.h"
#include "support/PlaybackFixture.h"
#include "support/SmfBytes.h"

namespace {

const char gmSystemOn[] = "long f0 7e 7f 09 01 f7";

// All notes off, then the sustain pedal up, on every channel.
std::vector<std::string> Silence()
{
    std::vector<std::string> lines;
    for (const char* channel : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f"}) {
        lines.push_back(std::string("short b") + channel + " 7b 00");
        lines.push_back(std::string("short b") + channel + " 40 00");
    }
    return lines;
}

std::vector<std::string> Operations(const std::vector<LogLine>& lines)
{
    std::vector<std::string> operations;
    for (const LogLine& line : lines)
        operations.push_back(line.operation);
    return operations;
}

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Division 480 at 120 beats a minute: 480 ticks are 500 ms.
class PlayerControlsTiming : public PlaybackFixture {
protected:
    void TearDown() override { StopPlayback(); }

    void Start(const SmfBytes& track)
    {
        const std::string path = directory_.File("song.mid");
        WriteFileBytes(path, SmfFile(0, 480, {track}));
        StartPlayingFiles({{path, "song.mid"}});
    }

    bool WaitForLogged(const std::string& operation)
    {
        return window_.WaitFor([&] {
            for (const LogLine& line : ReadMidiLog(log_))
                if (line.operation == operation)
                    return true;
            return false;
        });
    }

    // The lines logged after the first count.
    std::vector<LogLine> LoggedAfter(std::size_t count)
    {
        std::vector<LogLine> lines = ReadMidiLog(log_);
        return std::vector<LogLine>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(count, lines.size())),
                                    lines.end());
    }

    std::size_t LoggedCount() { return ReadMidiLog(log_).size(); }
};

}  // namespace

// The pedal held at the pause is held again at the resume; the events after it keep their
// distance from the paused point, and nothing goes out meanwhile.
TEST_F(PlayerControlsTiming, PauseSilencesEveryChannelAndResumeGoesOnFromTheSameEvent)
{
    Start({
        0x00, 0xB0, 0x40, 0x7F,         // sustain pedal down
        0x00, 0x90, 0x3C, 0x64,         // note on at 0
        0x83, 0x60, 0x80, 0x3C, 0x40,   // note off at 500 ms
        0x83, 0x60, 0x90, 0x3E, 0x64,   // note on at 1000 ms
        0x83, 0x60, 0xFF, 0x2F, 0x00,   // end of track at 1500 ms
    });
    ASSERT_TRUE(WaitForLogged("short 90 3c 64"));
    Sleep(200);
    const std::size_t beforePause = LoggedCount();
    PausePlayback();
    const NowPlaying paused = ThePlayer().Now();
    EXPECT_EQ(paused.state, PlayState::Paused);
    EXPECT_NEAR(paused.position / 1000.0, 200, 100);
    EXPECT_EQ(paused.length, 1500000);
    EXPECT_EQ(window_.TextsSet(IDC_PLAY_STATUS).back(), "song.midを一時停止中です。");
    EXPECT_EQ(Operations(LoggedAfter(beforePause)), Silence());

    Sleep(700);   // past the note off's time
    EXPECT_EQ(LoggedCount(), beforePause + Silence().size());
    EXPECT_EQ(ThePlayer().Now().position, paused.position);

    const std::size_t beforeResume = LoggedCount();
    ResumePlayback();
    EXPECT_EQ(ThePlayer().Now().state, PlayState::Playing);
    EXPECT_EQ(window_.TextsSet(IDC_PLAY_STATUS).back(), "song.midを演奏中です。");
    ASSERT_TRUE(WaitForLogged("short 90 3e 64"));
    const std::vector<LogLine> resumed = LoggedAfter(beforeResume);
    ASSERT_GE(resumed.size(), 3u);
    EXPECT_EQ(Operations({resumed.begin(), resumed.begin() + 3}),
              (std::vector<std::string>{"short b0 40 7f", "short 80 3c 00", "short 90 3e 64"}));
    const double pausedAt = paused.position / 1000.0;
    EXPECT_NEAR(resumed[1].milliseconds - resumed[0].milliseconds, 500 - pausedAt, 30);
    EXPECT_NEAR(resumed[2].milliseconds - resumed[0].milliseconds, 1000 - pausedAt, 30);
}

TEST_F(PlayerControlsTiming, AStopWhilePausedEndsAtOnce)
{
    Start({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    ASSERT_TRUE(WaitForLogged("short 90 3c 64"));
    PausePlayback();
    const auto asked = std::chrono::steady_clock::now();
    StopPlayback();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));
    EXPECT_EQ(g_playThreadRunning, 0);
    const std::vector<std::string> operations = LoggedOperations(log_);
    EXPECT_EQ(std::vector<std::string>(operations.end() - 3, operations.end()),
              (std::vector<std::string>{gmSystemOn, "reset", "close"}));
    EXPECT_EQ(ThePlayer().Now().state, PlayState::Stopped);
}

// Before the first event after the point, the output is silenced, reset, and given what
// the song had set by then on every channel, also by events it never sent: the exclusive
// message, bank and program, the registered parameter with its selector as left, each
// controller's last value (not the one a Reset All Controllers undid, nor a mode message),
// the pitch bend and the pressure. The events from there keep their times.
TEST_F(PlayerControlsTiming, ASeekChasesWhatTheSongHasSetByThenOnEveryChannel)
{
    Start({
        0x00, 0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7,   // GS reset
        0x00, 0xB0, 0x00, 0x01,         // channel 0: bank select 1
        0x00, 0xB0, 0x20, 0x02,         //            bank select LSB 2
        0x00, 0xC0, 0x05,               //            program 5
        0x00, 0xB0, 0x65, 0x00,         //            registered parameter 0 (bend range)
        0x00, 0xB0, 0x64, 0x00,
        0x00, 0xB0, 0x06, 0x0C,         //            data entry: 12 semitones
        0x00, 0xB0, 0x65, 0x7F,         //            no parameter selected
        0x00, 0xB0, 0x64, 0x7F,
        0x00, 0xB0, 0x07, 0x64,         //            volume 100
        0x00, 0xB0, 0x7B, 0x00,         //            all notes off: a mode message
        0x00, 0xB1, 0x01, 0x32,         // channel 1: modulation 50
        0x00, 0xB1, 0x79, 0x00,         //            reset all controllers
        0x00, 0xB1, 0x07, 0x50,         //            volume 80
        0x00, 0xE9, 0x00, 0x50,         // channel 9: pitch bend
        0x00, 0xD9, 0x30,               //            channel pressure
        0x00, 0x90, 0x3C, 0x64,         // note on at 0
        0x83, 0x60, 0x80, 0x3C, 0x40,   // note off at 500 ms
        0x83, 0x60, 0xB0, 0x07, 0x40,   // channel 0 volume 64 at 1000 ms
        0x83, 0x60, 0x91, 0x40, 0x64,   // note on, channel 1, at 1500 ms
        0x83, 0x60, 0x81, 0x40, 0x00,   // note off at 2000 ms
        0x00, 0xFF, 0x2F, 0x00,
    });
    ASSERT_TRUE(WaitForLogged("short 90 3c 64"));
    const std::size_t beforeSeek = LoggedCount();
    SeekTo(1200000);
    EXPECT_NEAR(ThePlayer().Now().position / 1000.0, 1200, 50);
    EXPECT_EQ(ThePlayer().Now().jumps, 1);
    ASSERT_TRUE(WaitForLogged("short 81 40 00"));

    std::vector<std::string> expected = Silence();
    for (const char* line : {gmSystemOn, "long f0 41 10 42 12 40 00 7f 00 41 f7",
                             "short b0 00 01", "short b0 20 02", "short c0 05 00",
                             "short b0 65 00", "short b0 64 00", "short b0 06 0c",
                             "short b0 65 7f", "short b0 64 7f", "short b0 07 40",
                             "short b1 07 50",
                             "short e9 00 50", "short d9 30 00",
                             "short 91 40 64", "short 81 40 00"})
        expected.push_back(line);
    const std::vector<LogLine> afterSeek = LoggedAfter(beforeSeek);
    ASSERT_GE(afterSeek.size(), expected.size());
    EXPECT_EQ(Operations({afterSeek.begin(), afterSeek.begin() + static_cast<std::ptrdiff_t>(expected.size())}),
              expected);
    const LogLine& chased = afterSeek[expected.size() - 3];
    const LogLine& noteOn = afterSeek[expected.size() - 2];
    const LogLine& noteOff = afterSeek[expected.size() - 1];
    EXPECT_NEAR(noteOn.milliseconds - chased.milliseconds, 300, 30);
    EXPECT_NEAR(noteOff.milliseconds - noteOn.milliseconds, 500, 30);
}

// Before 0 is 0: the song from its start, nothing to chase; at its end, the next file.
TEST_F(PlayerControlsTiming, ASeekBeforeTheStartGoesToItAndOneAtTheEndToTheNextFile)
{
    const SmfBytes track = {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64,   // program 5, note on
                            0x87, 0x40, 0x80, 0x3C, 0x40,               // note off at 1000 ms
                            0x00, 0xFF, 0x2F, 0x00};
    WriteFileBytes(directory_.File("a.mid"), SmfFile(0, 480, {track}));
    WriteFileBytes(directory_.File("b.mid"), SmfFile(0, 480, {track}));
    StartPlayingFiles({{directory_.File("a.mid"), "a.mid"}, {directory_.File("b.mid"), "b.mid"}});
    ASSERT_TRUE(WaitForLogged("short 90 3c 64"));
    Sleep(300);
    const std::size_t beforeSeek = LoggedCount();
    SeekTo(-5000000);
    EXPECT_LT(ThePlayer().Now().position, 50000);
    ASSERT_TRUE(window_.WaitFor([&] { return LoggedAfter(beforeSeek).size() >= Silence().size() + 3; }));
    std::vector<std::string> expected = Silence();
    for (const char* line : {gmSystemOn, "short c0 05 00", "short 90 3c 64"})
        expected.push_back(line);
    const std::vector<LogLine> afterSeek = LoggedAfter(beforeSeek);
    EXPECT_EQ(Operations({afterSeek.begin(), afterSeek.begin() + static_cast<std::ptrdiff_t>(expected.size())}),
              expected);

    SeekTo(1000000);
    ASSERT_TRUE(window_.WaitFor([&] { return window_.TextsSet(IDC_PLAY_STATUS).size() == 2; }));
    EXPECT_EQ(window_.TextsSet(IDC_PLAY_STATUS).back(), "b.midを演奏中です。");
    EXPECT_EQ(ThePlayer().Now().entry.openedIndex, 1);
}
