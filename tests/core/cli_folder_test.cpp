// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli -C DIR / --directory DIR: the collection kept in DIR, made when missing and
// entered before the command, so that its paths are taken there; and the folders refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CliProcess.h"
#include "support/FixtureServer.h"
#include "support/PlaybackSupport.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

class CliFolder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.Entered());
        server.AddPage("/", "<a href=\"song.mid\">Song</a>");
        server.AddPage("/song.mid", FixtureSongBytes(), 200, "audio/midi");
    }

    // A relative folder whose absolute path is exactly length bytes long.
    std::string FolderOfLength(size_t length, const std::string& base) const
    {
        const std::string prefix = base + "/";
        return std::string(length - prefix.size(), 'f');
    }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempDirectory directory;
    FixtureServer server;
};

}  // namespace

TEST_F(CliFolder, SearchSavesIntoTheFolderMadeWithItsParents)
{
    struct Case {
        std::vector<std::string> folderOptions;
        std::string folder;   // where the collection is expected, relative to the start
    };
    const Case cases[] = {
        {{"-C", "new/deeper"}, "new/deeper"},
        {{"--directory", "./x/../y//z/"}, "y/z"},
        {{"-C", "a", "--directory", "b"}, "a/b"},   // each relative to the one before
        {{"-Cc", "--directory=d"}, "c/d"},
        {{"-C", directory.Path() + "/abs"}, "abs"},
    };
    for (const Case& each : cases) {
        std::vector<std::string> arguments = each.folderOptions;
        arguments.insert(arguments.end(), {"search", server.Url("/")});
        CliProcess cli(arguments);
        ASSERT_EQ(cli.Finish(), 0) << each.folder << ": " << cli.Errors();
        EXPECT_EQ(ReadFileBytes(directory.File(each.folder + "/0000_song.mid")), FixtureSongBytes()) << each.folder;
        EXPECT_EQ(ReadFileBytes(directory.File(each.folder + "/DownloadList.txt")),
                  "0000,Song," + server.Url("/song.mid") + "\r\n");
        EXPECT_TRUE(fs::exists(directory.File(each.folder + "/.tunehound-search")));
    }
    EXPECT_FALSE(fs::exists(directory.File("DownloadList.txt")));
    EXPECT_FALSE(fs::exists(directory.File("x")));   // "x/.." only passes through it
}

// As with make -C, the files named after the option are taken inside the folder.
TEST_F(CliFolder, PlayTakesItsFilesAndLogInTheFolder)
{
    fs::create_directory(directory.File("songs"));
    const SmfBytes track = {
        0x00, 0x90, 0x3C, 0x64,   // note-on
        0x00, 0xFF, 0x2F, 0x00,   // end of track
    };
    WriteFileBytes(directory.File("songs/a.mid"), SmfFile(0, 480, {track}));
    UseLogOutput("midi.log");
    CliProcess cli({"-C", "songs", "play", "a.mid"});
    ASSERT_EQ(cli.Finish(), 0) << cli.Errors();
    const std::vector<std::string> operations = LoggedOperations(directory.File("songs/midi.log"));
    EXPECT_NE(std::find(operations.begin(), operations.end(), "short 90 3c 64"), operations.end());
    EXPECT_FALSE(fs::exists(directory.File("midi.log")));
}

// 255 bytes is the longest working directory the collection's names are built on.
TEST_F(CliFolder, AFolderOf255BytesIsTakenAndOneOf256IsRefusedMakingNothing)
{
    const std::string longest = "p/" + FolderOfLength(255 - 2, directory.Path());
    CliProcess taken({"-C", longest, "search", server.Url("/")});
    ASSERT_EQ(taken.Finish(), 0) << taken.Errors();
    EXPECT_EQ(ReadFileBytes(directory.File(longest + "/0000_song.mid")), FixtureSongBytes());
    fs::remove_all(directory.File("p"));
    const size_t requests = server.Requests().size();

    const std::string tooLong = "p/" + FolderOfLength(256 - 2, directory.Path());
    CliProcess refused({"-C", tooLong, "search", server.Url("/")});
    EXPECT_EQ(refused.Finish(), 1);
    EXPECT_EQ(refused.Errors(), "tunehound-cli: 保存先のディレクトリ（" + directory.File(tooLong) +
                                    "）のパスが255バイトより長いため使えません。\n");
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(server.Requests().size(), requests);
}

// The length is that of the real path: a short name through a symbolic link to a long
// directory is refused too.
TEST_F(CliFolder, TheLengthCountsThePathLinksLeadTo)
{
    const std::string target = FolderOfLength(250, directory.Path());
    fs::create_directory(directory.File(target));
    fs::create_directory_symlink(directory.File(target), directory.File("link"));
    CliProcess refused({"-C", "link/sub/more", "search", server.Url("/")});
    EXPECT_EQ(refused.Finish(), 1);
    EXPECT_NE(refused.Errors().find("（" + directory.File(target) + "/sub/more）のパスが255バイトより長い"),
              std::string::npos)
        << refused.Errors();
    EXPECT_TRUE(fs::is_empty(directory.File(target)));
}

TEST_F(CliFolder, FoldersThatCannotBeMadeOrNamedAreRefused)
{
    WriteFileText(directory.File("file"), "not a folder");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string error;   // the start of standard error
    };
    const Case cases[] = {
        {{"-C", "file/sub", "search", server.Url("/")}, 1,
         "tunehound-cli: 保存先のディレクトリ（" + directory.File("file/sub") +
             "）を作成できません（Not a directory）。\n"},
        {{"-C", "file", "search", server.Url("/")}, 1,
         "tunehound-cli: 保存先のディレクトリ（" + directory.File("file") + "）に移れません（Not a directory）。\n"},
        {{"-C", "", "search", server.Url("/")}, 1, "tunehound-cli: 保存先のディレクトリが指定されていません。\n"},
        {{"-C"}, 2, "tunehound-cli: option needs a value: -C\nusage: tunehound-cli [-C DIR] search"},
    };
    for (const Case& each : cases) {
        CliProcess cli(each.arguments);
        EXPECT_EQ(cli.Finish(), each.status) << each.error;
        EXPECT_EQ(cli.Errors().substr(0, each.error.size()), each.error);
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"file"});
    EXPECT_TRUE(server.Requests().empty());
}
