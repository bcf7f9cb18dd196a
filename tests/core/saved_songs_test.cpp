// SPDX-License-Identifier: GPL-3.0-or-later
// The memory for "each song once": SHA-256 itself, and which URLs and digests the
// collection holds after the catalogue is read and as this run saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "collect/Catalogue.h"
#include "collect/MidiDownload.h"
#include "collect/SavedNames.h"
#include "collect/SavedSongs.h"
#include "platform/Sha256.h"
#include "support/DigestHex.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/TempDirectory.h"

namespace {

Sha256Digest DigestOf(const std::string& bytes, std::size_t piece)
{
    Sha256 hash;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        hash.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    Sha256Digest digest = {};
    EXPECT_TRUE(hash.Finish(&digest));
    return digest;
}

// FIPS 180-4's examples, fed whole and in pieces that straddle the 64-byte blocks.
TEST(Sha256Test, TheStandardVectors)
{
    const struct {
        std::string bytes;
        const char* digest;
    } vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& vector : vectors)
        for (std::size_t piece : {std::size_t(1), std::size_t(63), std::size_t(1000000)})
            EXPECT_EQ(DigestHex(DigestOf(vector.bytes, piece)), vector.digest) << vector.bytes.size();
}

TEST(Sha256Test, AFinishedHashStartsOverAndAFileHashesAsItsBytes)
{
    TempDirectory directory;
    Sha256 hash;
    hash.Add("abc", 3);
    Sha256Digest first = {};
    ASSERT_TRUE(hash.Finish(&first));
    Sha256Digest empty = {};
    ASSERT_TRUE(hash.Finish(&empty));
    EXPECT_EQ(DigestHex(empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    const std::string bytes(200000, 'm');
    WriteFileText("song.mid", bytes);
    Sha256Digest fromFile = {};
    ASSERT_TRUE(Sha256OfFile(directory.File("song.mid").c_str(), &fromFile));
    EXPECT_EQ(fromFile, DigestOf(bytes, bytes.size()));
    EXPECT_FALSE(Sha256OfFile(directory.File("missing.mid").c_str(), &fromFile));
}

class SavedSongsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CaptureWorkingDirectory();
        WriteFileText(CatalogueFileName,
                      "0000,A,http://h/a.mid\r\n0001,B,http://h/b.mid\r\nbroken,http://h/c.mid\r\n"
                      "0002,E,HTTP://H:80/x/../e.mid\r\n"   // as an earlier version wrote it
                      "0003,F,http://h/get.php?f=7#f.mid\r\n0004,G,http://h/songs.zip#g.mid\r\n"
                      "0005,H,http://arch/web/20010305123456id_/http://site.jp/h.mid\r\n");
        WriteFileText("0000_a.mid", "song a");
        WriteFileText("0002_e.mid", "song e");
        WriteFileText("0003_f.mid", "song f");
        WriteFileText("0004_g.mid", "song g");
        WriteFileText("0005_h.mid", "song h");
        WriteFileText("c.mid", "song c");
        ReadCatalogue();
    }

    TempDirectory directory;
    RecordingWindow window;
};

TEST_F(SavedSongsTest, TheCatalogueHoldsTheUrlsAndBytesOfTheFilesThatExist)
{
    EXPECT_TRUE(IsUrlHeld("http://h/a.mid"));
    EXPECT_FALSE(IsUrlHeld("http://h/b.mid"));   // its file is gone
    EXPECT_FALSE(IsUrlHeld("http://h/c.mid"));   // its line does not parse
    EXPECT_TRUE(IsUrlHeld("http://h/e.mid"));    // in its normal form
    // A song saved under a name of its answer holds its URL; an archive's member holds
    // itself alone, so that the archive is read again for the others.
    EXPECT_TRUE(IsUrlHeld("http://h/get.php?f=7"));
    EXPECT_TRUE(IsUrlHeld("http://h/songs.zip#g.mid"));
    EXPECT_FALSE(IsUrlHeld("http://h/songs.zip"));
    // A capture in a web archive is held whatever its time and modifier.
    EXPECT_TRUE(IsUrlHeld("http://arch/web/2005/http://SITE.jp/h.mid"));
    EXPECT_FALSE(IsUrlHeld("http://arch/web/2005/http://site.jp/i.mid"));
    EXPECT_FALSE(IsUrlHeld("http://other/web/2005/http://site.jp/h.mid"));
    EXPECT_TRUE(IsDigestHeld(DigestOf("song a", 6)));
    EXPECT_FALSE(IsDigestHeld(DigestOf("song c", 6)));
}

TEST_F(SavedSongsTest, TheCataloguesFilesAreHashedOnceAtTheFirstQuestion)
{
    WriteFileText("0000_a.mid", "changed before the first question");
    EXPECT_TRUE(IsDigestHeld(DigestOf("changed before the first question", 33)));
    WriteFileText("0000_a.mid", "changed after it");
    EXPECT_FALSE(IsDigestHeld(DigestOf("changed after it", 16)));
}

TEST_F(SavedSongsTest, ThisRunsSavesJoinAndANewReadForgetsWhatIsGone)
{
    FixtureServer server;
    const std::string song = std::string("MThd\0\0\0\6", 8) + "song d";
    server.AddPage("/d.mid", song);
    const std::string url = server.Url("/d.mid");
    int number = -1;
    ASSERT_EQ(DownloadMidi(url.c_str(), url.c_str(), "d", &number, nullptr).result, SongSave::Saved);
    EXPECT_TRUE(IsUrlHeld(url.c_str()));
    EXPECT_TRUE(IsDigestHeld(DigestOf(song, song.size())));

    std::remove("0000_a.mid");
    ReadCatalogue();
    EXPECT_FALSE(IsUrlHeld("http://h/a.mid"));
    EXPECT_FALSE(IsDigestHeld(DigestOf("song a", 6)));
    EXPECT_TRUE(IsUrlHeld(url.c_str()));   // catalogued with its file
}

}  // namespace
