// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/CliProcess.h"
#include "support/PlaybackSupport.h"
#include "support/SettingsHome.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"

namespace {

// Each test plays in a fresh working directory, logging to midi.log there.
class CliPlay : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.Entered());
        UseLogOutput(log);
    }

    // Saves a format-0 song of one note under name.
    void SaveShortSong(const char* name)
    {
        const SmfBytes track = {
            0x00, 0x90, 0x3C, 0x64,   // note-on
            0x00, 0xFF, 0x2F, 0x00,   // end of track
        };
        WriteFileBytes(directory.File(name), SmfFile(0, 480, {track}));
    }

    TempDirectory directory;
    std::string log = directory.File("midi.log");
};

}  // namespace

TEST_F(CliPlay, BadArgumentsShowTheUsage)
{
    for (std::vector<std::string> arguments : {std::vector<std::string>{"play"}, {"play", "--loop"},
                                               {"play", "--bogus", "a.mid"}}) {
        CliProcess command(arguments);
        ASSERT_TRUE(command.Started());
        EXPECT_EQ(command.Finish(), 2);
        EXPECT_NE(command.Errors().find("usage: tunehound-cli play [--loop] FILE..."), std::string::npos);
    }
}

TEST_F(CliPlay, PlaysEachNamedFileOnceInTurn)
{
    SaveShortSong("0000_a.mid");
    SaveShortSong("0001_b.mid");
    CliProcess command({"play", "0001_b.mid", "0000_a.mid"});
    ASSERT_TRUE(command.Started());
    EXPECT_EQ(command.Finish(), 0);
    EXPECT_EQ(command.Output(),
              "play-status: 0001_b.midを演奏中です。\n"
              "play-status: 0000_a.midを演奏中です。\n");
    std::vector<std::string> operations = LoggedOperations(log);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "short 90 3c 64"), 2);
}

TEST_F(CliPlay, PlaysAbsolutePathsAndPathsWithDirectories)
{
    ASSERT_EQ(mkdir(directory.File("songs").c_str(), 0700), 0);
    SaveShortSong("songs/a.mid");
    SaveShortSong("b.mid");
    const std::string absolute = directory.File("b.mid");
    CliProcess command({"play", "songs/a.mid", absolute});
    ASSERT_TRUE(command.Started());
    EXPECT_EQ(command.Finish(), 0);
    EXPECT_EQ(command.Output(), "play-status: songs/a.midを演奏中です。\n"
                                "play-status: " + absolute + "を演奏中です。\n");
    std::vector<std::string> operations = LoggedOperations(log);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "short 90 3c 64"), 2);
}

// A name that does not open, one that is no regular file (here a FIFO nobody writes,
// which an ordinary open would wait on for ever) and a file over 16 MiB each show the
// message of a file that cannot be read, once (the reader's and the loader's are the same
// text), and the next file plays.
TEST_F(CliPlay, FilesThatCannotBeReadShowTheirMessagesAndTheNextPlays)
{
    ASSERT_EQ(mkfifo(directory.File("0001_fifo.mid").c_str(), 0600), 0);
    SaveShortSong("0002_large.mid");
    ASSERT_EQ(truncate(directory.File("0002_large.mid").c_str(), 16 * 1024 * 1024 + 1), 0);
    SaveShortSong("0003_b.mid");
    CliProcess command({"play", "0000_missing.mid", "0001_fifo.mid", "0002_large.mid", "0003_b.mid"});
    ASSERT_TRUE(command.Started());
    EXPECT_EQ(command.Finish(), 0);
    const std::string cannotBeRead = "message: エラーが起きました。\n";
    EXPECT_EQ(command.Output(), "play-status: 0000_missing.midを演奏中です。\n" + cannotBeRead +
                                    "play-status: 0001_fifo.midを演奏中です。\n" + cannotBeRead +
                                    "play-status: 0002_large.midを演奏中です。\n" + cannotBeRead +
                                    "play-status: 0003_b.midを演奏中です。\n");
    std::vector<std::string> operations = LoggedOperations(log);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "short 90 3c 64"), 1);
}

TEST_F(CliPlay, InterruptStopsLikeThePlayButton)
{
    SaveShortSong("0000_a.mid");
    CliProcess command({"play", "--loop", "0000_a.mid"});
    ASSERT_TRUE(command.Started());
    ASSERT_TRUE(command.WaitForOutput("play-status: 0000_a.midを演奏中です。\n"
                                      "play-status: 0000_a.midを演奏中です。\n",
                                      std::chrono::seconds(20)));
    command.Interrupt();
    EXPECT_EQ(command.Finish(), 0);
    std::string ending = "play-status: 演奏を停止しました。\n";
    ASSERT_GE(command.Output().size(), ending.size());
    EXPECT_EQ(command.Output().substr(command.Output().size() - ending.size()), ending);
    EXPECT_EQ(LoggedOperations(log).back(), "close");
}

// The log backend opening a FIFO that nobody reads holds the song's start, and with it
// the stop that the first Ctrl-C asks for: the second ends the process.
TEST_F(CliPlay, SecondInterruptEndsAtOnceWithStatus130)
{
    SaveShortSong("0000_a.mid");
    const std::string fifo = directory.File("midi.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    UseLogOutput(fifo);
    CliProcess command({"play", "0000_a.mid"});
    ASSERT_TRUE(command.Started());
    ASSERT_TRUE(command.WaitForOutput("play-status: 0000_a.midを演奏中です。\n", std::chrono::seconds(20)));
    command.Interrupt();
    ASSERT_TRUE(command.WaitForOutput("play-status: 演奏を停止しました。\n", std::chrono::seconds(20)));
    command.Interrupt();
    EXPECT_EQ(command.Finish(), 130);
}

TEST_F(CliPlay, WithoutAnOutputPlaybackEndsWithTheCauseAndStatus1)
{
    SaveShortSong("0000_a.mid");
    SaveShortSong("0001_b.mid");
    setenv("TUNEHOUND_MIDI_OUT", "synth", 1);
    setenv("TUNEHOUND_SOUNDFONT", TestSoundFont, 1);
    UseNoSoundServer(directory.File("empty.conf"));
    CliProcess command({"play", "0000_a.mid", "0001_b.mid"});
    ASSERT_TRUE(command.Started());
    EXPECT_EQ(command.Finish(), 1);
    EXPECT_EQ(command.Output().find("play-status: 0000_a.midを演奏中です。\n"
                                    "message: MIDI出力「synth」を開けません："
                                    "音声出力を開けません（pulseaudio, alsa, jack を試しました）。\n"),
              0u)
        << command.Output();
    EXPECT_EQ(command.Output().find("0001_b.mid"), std::string::npos);
    EXPECT_NE(command.Errors().find("cannot open the audio output (tried pulseaudio, alsa, jack)"), std::string::npos)
        << command.Errors();
}

// The kept output is read at start; TUNEHOUND_MIDI_OUT, set by the fixture, wins over it.
TEST_F(CliPlay, TheKeptOutputPlaysUnlessTheVariableNamesAnother)
{
    SaveShortSong("a.mid");
    const std::string kept = directory.File("kept.log");
    WriteSettingsFile("[sound]\noutput=log:" + kept + "\n");
    for (bool variableSet : {true, false}) {
        if (!variableSet)
            unsetenv("TUNEHOUND_MIDI_OUT");
        CliProcess command({"play", "a.mid"});
        ASSERT_TRUE(command.Started());
        EXPECT_EQ(command.Finish(), 0) << command.Output();
        const std::string played = variableSet ? log : kept;
        const std::string idle = variableSet ? kept : log;
        std::vector<std::string> operations = LoggedOperations(played);
        EXPECT_EQ(std::count(operations.begin(), operations.end(), "short 90 3c 64"), 1) << played;
        EXPECT_TRUE(ReadMidiLog(idle).empty()) << idle;
        unlink(log.c_str());
    }
}
