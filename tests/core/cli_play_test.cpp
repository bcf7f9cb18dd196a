#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/CliProcess.h"
#include "support/PlaybackSupport.h"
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
                                               {"play", "--bogus", "a.mid"}, {"play", "a.mid", "--loop"}}) {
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

TEST_F(CliPlay, MissingFileShowsItsMessagesAndTheNextPlays)
{
    SaveShortSong("0001_b.mid");
    CliProcess command({"play", "0000_missing.mid", "0001_b.mid"});
    ASSERT_TRUE(command.Started());
    EXPECT_EQ(command.Finish(), 0);
    EXPECT_EQ(command.Output().find("play-status: 0000_missing.midを演奏中です。\nmessage: "), 0u)
        << command.Output();
    EXPECT_NE(command.Output().find("play-status: 0001_b.midを演奏中です。\n"), std::string::npos);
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
