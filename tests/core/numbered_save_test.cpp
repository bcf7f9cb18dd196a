// SPDX-License-Identifier: GPL-3.0-or-later
// Saving under numbered names: the first free number from the next new one, never over a
// file, whoever made it, with as many digits as the number needs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "collect/NumberedSave.h"
#include "collect/SavedNames.h"
#include "support/RecordingWindow.h"
#include "support/TempDirectory.h"

namespace {

class NumberedSaveTest : public ::testing::Test {
protected:
    void SetUp() override { CaptureWorkingDirectory(); }

    // Stores a finished temporary file holding bytes; the number it took, or -1.
    int Store(const std::string& bytes, const char* url, std::string* name = nullptr)
    {
        WriteFileText(".test.part", bytes);
        int number = -1;
        if (KeepSong(".test.part", url, "t", &number).result != SongSave::Saved)
            return -1;
        char saved[PathBufferSize];
        SavedFileName(number, url, saved);
        if (name)
            *name = saved;
        return number;
    }

    TempDirectory directory;
    RecordingWindow window;
};

TEST_F(NumberedSaveTest, ANameTakenByAForeignFileIsPassedOverAndNeverReplaced)
{
    ContinueNumbersAfter(4);
    WriteFileText("0005_song.mid", "foreign");
    WriteFileText("0006_song.mid", "foreign too");

    std::string name;
    EXPECT_EQ(Store("first", "http://h/song.mid", &name), 7);
    EXPECT_EQ(name, "0007_song.mid");
    EXPECT_EQ(Store("second", "http://h/other.mid"), 8);   // numbers go on after the last one

    EXPECT_EQ(ReadFileBytes("0005_song.mid"), "foreign");
    EXPECT_EQ(ReadFileBytes("0006_song.mid"), "foreign too");
    EXPECT_EQ(ReadFileBytes("0007_song.mid"), "first");
    EXPECT_EQ(ReadFileBytes("0008_other.mid"), "second");
    EXPECT_NE(access(".test.part", F_OK), 0);
}

TEST_F(NumberedSaveTest, NumbersPast9999TakeAFifthDigit)
{
    ContinueNumbersAfter(9998);
    EXPECT_EQ(Store("a", "http://h/x.mid"), 9999);
    EXPECT_EQ(Store("b", "http://h/x.mid"), 10000);
    EXPECT_EQ(ReadFileBytes("9999_x.mid"), "a");
    EXPECT_EQ(ReadFileBytes("10000_x.mid"), "b");
}

TEST_F(NumberedSaveTest, AFileThatCannotBeMovedIsRemovedAndNothingIsTaken)
{
    std::strcpy(WorkingDirectory, (directory.Path() + "/missing").c_str());
    EXPECT_EQ(Store("bytes", "http://h/a.mid"), -1);
    EXPECT_NE(access(".test.part", F_OK), 0);
    CaptureWorkingDirectory();
    EXPECT_EQ(Store("next", "http://h/a.mid"), 0);
}

TEST_F(NumberedSaveTest, BothWaysOfMovingLeaveAFileInPlaceAlone)
{
    for (auto move : {MoveToFreshName, LinkToFreshName}) {
        WriteFileText("from", "new");
        WriteFileText("taken", "old");
        EXPECT_EQ(move("from", "taken"), FreshNameTaken);
        EXPECT_EQ(ReadFileBytes("taken"), "old");
        EXPECT_EQ(move("from", "free"), MovedToFreshName);
        EXPECT_EQ(ReadFileBytes("free"), "new");
        EXPECT_NE(access("from", F_OK), 0);
        EXPECT_EQ(move("missing", "other"), FreshNameMoveFailed);
        unlink("free");
    }
}

// Two programs saving into one directory at once, each numbering from the same start:
// every save lands under a name of its own, whole.
TEST_F(NumberedSaveTest, TwoProgramsInOneDirectoryNeverOverwriteEachOther)
{
    constexpr int SavesEach = 200;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        if (children[child] == 0) {
            const std::string part = ".child" + std::to_string(child) + ".part";
            for (int i = 0; i < SavesEach; ++i) {
                WriteFileText(part, "child " + std::to_string(child) + " save " + std::to_string(i));
                int number = -1;
                if (KeepSong(part.c_str(), "http://h/bgm.mid", "t", &number).result != SongSave::Saved)
                    _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::set<std::string> contents;
    int files = 0;
    if (DIR* listing = opendir(".")) {
        while (dirent* entry = readdir(listing))
            if (std::string(entry->d_name).find("_bgm.mid") != std::string::npos) {
                ++files;
                contents.insert(ReadFileBytes(entry->d_name));
            }
        closedir(listing);
    }
    EXPECT_EQ(files, 2 * SavesEach);
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(2 * SavesEach));
}

}  // namespace
