// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli render: a song rendered offline, each note sounding at the synthesizer
// block that holds its exact sample, a second of tail; and the failures it reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/CliProcess.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"

namespace {

constexpr int SampleRate = 44100;

struct Wav {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<short> samples;   // interleaved
    long long Frames() const { return channels ? static_cast<long long>(samples.size()) / channels : 0; }
};

unsigned Little(const std::string& bytes, std::size_t at, int size)
{
    unsigned value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The canonical 44-byte PCM header, then the samples.
Wav ReadWav(const std::string& path)
{
    Wav wav;
    std::string bytes = ReadFileBytes(path);
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0 || Little(bytes, 20, 2) != 1 || Little(bytes, 40, 4) != bytes.size() - 44 ||
        Little(bytes, 4, 4) != bytes.size() - 8)
        return wav;
    wav.channels = static_cast<int>(Little(bytes, 22, 2));
    wav.sampleRate = static_cast<int>(Little(bytes, 24, 4));
    wav.bitsPerSample = static_cast<int>(Little(bytes, 34, 2));
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
        wav.samples.push_back(static_cast<short>(Little(bytes, at, 2)));
    return wav;
}

// The first frame of each sound after a quiet stretch: the notes are short and far enough
// apart for each one's tail to have died away below the threshold before the next.
std::vector<long long> Onsets(const Wav& wav)
{
    const int threshold = 64;
    const long long quietFrames = 22050;
    std::vector<long long> onsets;
    long long lastLoud = -quietFrames;
    for (long long frame = 0; frame < wav.Frames(); ++frame) {
        int loudest = std::max(std::abs(wav.samples[2 * frame]), std::abs(wav.samples[2 * frame + 1]));
        if (loudest <= threshold)
            continue;
        if (frame - lastLoud >= quietFrames)
            onsets.push_back(frame);
        lastLoud = frame;
    }
    return onsets;
}

class CliRender : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.Entered());
        setenv("TUNEHOUND_SOUNDFONT", "/usr/share/sounds/sf2/TimGM6mb.sf2", 1);
    }

    TempDirectory directory;
};

// A short hi wood block on the percussion channel, delta ticks after the last event.
SmfBytes WoodBlock(SmfBytes delta)
{
    return Join({delta, {0x99, 0x4C, 0x64}, {0x28, 0x89, 0x4C, 0x00}});   // on, 40 ticks later off
}

}  // namespace

TEST_F(CliRender, NotesSoundAtTheBlockHoldingTheirExactSample)
{
    // Division 480; each tempo holds from its own tick. Ticks and exact times:
    const SmfBytes track = Join({
        WoodBlock({0x00}),                                 // 0: 0 ms
        WoodBlock({0x85, 0x78}),                           // 800: 833.333 ms
        {0x82, 0x68, 0xFF, 0x51, 0x03, 0x04, 0x93, 0xE0},  // 1200: tempo 300000
        WoodBlock({0x86, 0x20}),                           // 2000: 1750 ms
        WoodBlock({0x8A, 0x0D}),                           // 3333: 2583.125 ms
        {0x7F, 0xFF, 0x51, 0x03, 0x0A, 0xAE, 0x60},        // 3500: tempo 700000
        WoodBlock({0x84, 0x58}),                           // 4100: 3562.5 ms
        EndOfTrack,                                        // 4140: 3620.833 ms
    });
    WriteFileBytes(directory.File("song.mid"), SmfFile(0, 480, {track}));
    CliProcess command({"render", "song.mid", "song.wav"});
    ASSERT_TRUE(command.Started());
    ASSERT_EQ(command.Finish(), 0) << command.Errors();
    EXPECT_NE(command.Errors().find("render: 100%"), std::string::npos) << command.Errors();

    Wav wav = ReadWav(directory.File("song.wav"));
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, SampleRate);
    EXPECT_EQ(wav.bitsPerSample, 16);
    EXPECT_EQ(wav.Frames(), 159679 + SampleRate);   // the end of track's sample, then a second

    const std::vector<long long> exact = {0, 36750, 77175, 113916, 157106};   // round(t × 44100)
    std::vector<long long> onsets = Onsets(wav);
    ASSERT_EQ(onsets.size(), exact.size());
    // Every note starts its block, so each sounds as far into the block holding its sample
    // as the first, at sample 0, does: the attack of the wood block.
    for (std::size_t note = 0; note < exact.size(); ++note) {
        EXPECT_LT(std::abs(onsets[note] - exact[note]), 64) << "note " << note << " at " << onsets[note];
        EXPECT_NEAR(onsets[note] - exact[note] / 64 * 64, onsets[0], 2) << "note " << note;
    }
}

TEST_F(CliRender, FailuresSayWhyAndEndWithStatus1)
{
    WriteFileBytes(directory.File("song.mid"), SmfFile(0, 480, {WoodBlock({0x00})}));
    WriteFileBytes(directory.File("text.mid"), {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
    struct Case {
        std::vector<std::string> arguments;
        const char* soundFont;
        std::string said;
    };
    const std::string timGm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const Case cases[] = {
        {{"render", "missing.mid", "out.wav"}, timGm.c_str(), "cannot read missing.mid"},
        {{"render", "text.mid", "out.wav"}, timGm.c_str(), "text.mid has no events to play"},
        {{"render", "song.mid", "no-such-directory/out.wav"}, timGm.c_str(), "cannot create no-such-directory/out.wav"},
        {{"render", "song.mid", "out.wav"}, "/nonexistent/none.sf2", "the synth output cannot be opened"},
    };
    for (const Case& c : cases) {
        setenv("TUNEHOUND_SOUNDFONT", c.soundFont, 1);
        CliProcess command(c.arguments);
        ASSERT_TRUE(command.Started());
        EXPECT_EQ(command.Finish(), 1) << c.said;
        EXPECT_NE(command.Errors().find("tunehound-cli render: " + c.said), std::string::npos) << command.Errors();
        EXPECT_TRUE(ReadFileBytes(directory.File("out.wav")).empty()) << c.said;
    }
    for (std::vector<std::string> arguments : {std::vector<std::string>{"render"}, {"render", "song.mid"},
                                               {"render", "song.mid", "out.wav", "more"}}) {
        CliProcess command(arguments);
        ASSERT_TRUE(command.Started());
        EXPECT_EQ(command.Finish(), 2);
        EXPECT_NE(command.Errors().find("usage: tunehound-cli render FILE.mid OUT.wav"), std::string::npos);
    }
}
