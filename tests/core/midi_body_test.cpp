// SPDX-License-Identifier: GPL-3.0-or-later
// The test a song's bytes pass before they are kept: a Standard MIDI File, or a RIFF MIDI
// file whose first data chunk is one, judged piece by piece as a body arrives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "collect/MidiBodyTest.h"
#include "support/SmfBytes.h"

namespace {

const SmfBytes smf = SmfFile(0, 96, {{0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}});

SmfBytes Cut(SmfBytes bytes, std::size_t length)
{
    bytes.resize(length);
    return bytes;
}

SmfBytes WithRiffSize(SmfBytes riff, unsigned char size)
{
    riff[4] = size;
    riff[5] = riff[6] = riff[7] = 0;
    return riff;
}

// The verdict after reading the body in pieces of size piece.
MidiBodyTest ReadInPieces(const SmfBytes& body, std::size_t piece)
{
    MidiBodyTest test;
    for (std::size_t at = 0; at < body.size(); at += piece)
        test.Read(body.data() + at, std::min(piece, body.size() - at));
    return test;
}

TEST(MidiBodyTest, TakesStandardAndRiffMidiBodiesWhateverThePieces)
{
    const SmfBytes riff = RiffMidi({RiffChunk("data", smf)});
    const SmfBytes dataSizeOverBody = [&] {
        SmfBytes bytes = riff;
        bytes[16] = 0xFF;   // the data chunk's size's low byte: past the body's end
        return bytes;
    }();
    const struct {
        const char* name;
        SmfBytes body;
        bool passes;
        std::size_t smfStart;   // when it passes
        std::size_t smfLength;
    } cases[] = {
        {"a Standard MIDI File", smf, true, 0, smf.size()},
        {"its header alone", Cut(smf, 8), true, 0, 8},
        {"a header length of 5", Join({{'M', 'T', 'h', 'd', 0, 0, 0, 5}, SmfBytes(6, 0)}), false, 0, 0},
        {"a RIFF MIDI file", riff, true, 20, smf.size()},
        {"with chunks before data, one of odd size", RiffMidi({RiffChunk("LIST", SmfBytes(3, 'x')),
                                                               RiffChunk("DISP", {}),
                                                               RiffChunk("data", smf)}),
         true, 40, smf.size()},
        {"with a chunk after data", RiffMidi({RiffChunk("data", smf), RiffChunk("LIST", {1})}), true,
         20, smf.size()},
        {"the RIFF size is not checked", WithRiffSize(riff, 0), true, 20, smf.size()},
        {"bytes after the data chunk", Join({riff, SmfBytes(5, 'z')}), true, 20, smf.size()},
        {"a data chunk cut short", Cut(riff, riff.size() - 1), false, 0, 0},
        {"a data chunk larger than the body", dataSizeOverBody, false, 0, 0},
        {"a data chunk that is no SMF", RiffMidi({RiffChunk("data", SmfBytes(20, 'q'))}), false, 0, 0},
        {"a data chunk under 8 bytes", RiffMidi({RiffChunk("data", Cut(smf, 7))}), false, 0, 0},
        {"only the first data chunk counts", RiffMidi({RiffChunk("data", SmfBytes(9, 'q')),
                                                       RiffChunk("data", smf)}),
         false, 0, 0},
        {"no data chunk", RiffMidi({RiffChunk("LIST", smf)}), false, 0, 0},
        {"a chunk header cut short", Join({RiffMidi({}), {'d', 'a', 't'}}), false, 0, 0},
        {"another RIFF form", [&] {
             SmfBytes wave = riff;
             std::memcpy(wave.data() + 8, "WAVE", 4);
             return wave;
         }(),
         false, 0, 0},
        {"a page", SmfBytes{'<', 'h', 't', 'm', 'l', '>', ' ', ' ', ' '}, false, 0, 0},
        {"nothing", {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t start = 99;
        std::size_t length = 99;
        ASSERT_EQ(FindWholeMidiBody(c.body.data(), c.body.size(), &start, &length), c.passes);
        if (c.passes) {
            EXPECT_EQ(start, c.smfStart);
            EXPECT_EQ(length, c.smfLength);
        }
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
            const MidiBodyTest test = ReadInPieces(c.body, piece);
            EXPECT_EQ(test.PassesWhole(c.body.size()), c.passes) << piece;
        }
    }
}

// The verdict comes with the first bytes that decide it; the rest is not looked at.
TEST(MidiBodyTest, KnowsABodyByItsFirstBytes)
{
    const SmfBytes riff = RiffMidi({RiffChunk("LIST", SmfBytes(100, 'x')), RiffChunk("data", smf)});
    MidiBodyTest test;
    EXPECT_EQ(test.Read(riff.data(), 12), MidiBodyTest::Undecided);
    EXPECT_EQ(test.Read(riff.data() + 12, 128 - 12), MidiBodyTest::Undecided);   // to the data
    EXPECT_EQ(test.Read(riff.data() + 128, 8), MidiBodyTest::Starts);             // "MThd", 6
    EXPECT_EQ(test.Read(reinterpret_cast<const unsigned char*>("junk"), 4), MidiBodyTest::Starts);
    EXPECT_FALSE(test.PassesWhole(136));
    EXPECT_TRUE(test.PassesWhole(riff.size()));

    MidiBodyTest page;
    EXPECT_EQ(page.Read(reinterpret_cast<const unsigned char*>("<!DOCTYPE html>"), 15), MidiBodyTest::NotMidi);
}

}  // namespace
