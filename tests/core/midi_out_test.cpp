#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "platform/AlsaSequencerOutput.h"
#include "platform/FluidSynthOutput.h"
#include "platform/MidiOut.h"
#include "support/PlaybackSupport.h"
#include "support/TempDirectory.h"

namespace {

const unsigned char gmSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

std::uint32_t NoteOnWord(int channel, int note, int velocity)
{
    return static_cast<std::uint32_t>(0x90 | channel) | note << 8 | velocity << 16;
}

// FluidSynth dithers its 16-bit output, so silence comes out as samples of -1 to 1.
const int ditherLevel = 16;

int LoudestSample(const std::vector<short>& samples)
{
    int loudest = 0;
    for (short sample : samples)
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    return loudest;
}

std::vector<short> Render(FluidSynthOutput& synth, int frames)
{
    std::vector<short> samples(static_cast<std::size_t>(frames) * 2);
    EXPECT_EQ(synth.RenderSamples(samples.data(), frames), 1);
    return samples;
}

// The log backend writing into a fresh directory.
class LogMidiOutput : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(directory.Entered()); }

    TempDirectory directory;
    std::string log = directory.File("midi.log");
};

}  // namespace

TEST_F(LogMidiOutput, WritesOneTimedLinePerOperation)
{
    UseLogOutput(log);
    ASSERT_EQ(MidiOutDeviceExists(), 1);
    std::unique_ptr<MidiOut> device = OpenMidiOutDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->SendShort(NoteOnWord(2, 0x3C, 0x64)), 1);
    EXPECT_EQ(device->SendShort(0x0010C5), 1);
    EXPECT_EQ(device->SendLong(gmSystemOn, sizeof gmSystemOn), 1);
    EXPECT_EQ(device->Reset(), 1);
    EXPECT_EQ(device->Close(), 1);

    std::vector<std::string> expected = {"open", "short 92 3c 64", "short c5 10 00",
                                         "long f0 7e 7f 09 01 f7", "reset", "close"};
    EXPECT_EQ(LoggedOperations(log), expected);
    std::vector<LogLine> lines = ReadMidiLog(log);
    EXPECT_LT(lines.front().milliseconds, 1.0);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_GE(lines[i].milliseconds, lines[i - 1].milliseconds);
    std::ifstream raw(log);
    std::string first;
    std::getline(raw, first);
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(\d+\.\d{3} open)"))) << first;
}

TEST_F(LogMidiOutput, TruncatesAtTheFirstOpenAndAppendsAfterIt)
{
    WriteFileBytes(log, {'o', 'l', 'd', '\n'});
    UseLogOutput(log);
    for (int song = 0; song < 2; ++song) {
        std::unique_ptr<MidiOut> device = OpenMidiOutDevice();
        ASSERT_NE(device, nullptr);
        device->Close();
    }
    std::vector<std::string> expected = {"open", "close", "open", "close"};
    EXPECT_EQ(LoggedOperations(log), expected);
}

TEST_F(LogMidiOutput, UnwritablePathOpensNoDevice)
{
    UseLogOutput(directory.File("no-such-directory/midi.log"));
    EXPECT_EQ(MidiOutDeviceExists(), 1);
    EXPECT_EQ(OpenMidiOutDevice(), nullptr);
}

TEST(MidiOutChoice, SettingsThatNameNoBackendHaveNoDeviceAndNameTheChoices)
{
    for (const char* setting : {"bogus", "log", "log:", "synth:extra", "alsa:", "LOG:x"}) {
        setenv("TUNEHOUND_MIDI_OUT", setting, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(MidiOutDeviceExists(), 0) << setting;
        EXPECT_EQ(OpenMidiOutDevice(), nullptr) << setting;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("synth, alsa, alsa:CLIENT:PORT or log:PATH"), std::string::npos) << said;
    }
}

TEST(MidiOutChoice, SynthIsTheDefaultAndNeedsItsSoundFont)
{
    unsetenv("TUNEHOUND_MIDI_OUT");
    setenv("TUNEHOUND_SOUNDFONT", "/nonexistent/none.sf2", 1);
    EXPECT_EQ(MidiOutDeviceExists(), 0);
    EXPECT_EQ(OpenMidiOutDevice(), nullptr);
    unsetenv("TUNEHOUND_SOUNDFONT");
    EXPECT_EQ(ChosenSoundFont(), "/usr/share/sounds/sf2/default-GM.sf2");
    EXPECT_EQ(MidiOutDeviceExists(), 1);
}

TEST(FluidSynthOutput, RendersSoundForANoteAndSilenceAfterGmSystemOn)
{
    std::unique_ptr<FluidSynthOutput> synth = FluidSynthOutput::Open(ChosenSoundFont(), false);
    ASSERT_NE(synth, nullptr);
    EXPECT_LE(LoudestSample(Render(*synth, 4410)), ditherLevel);

    EXPECT_EQ(synth->SendShort(0x1300C0), 1);   // program change: organ, which holds its tone
    EXPECT_EQ(synth->SendShort(NoteOnWord(0, 60, 100)), 1);
    EXPECT_GT(LoudestSample(Render(*synth, 4410)), 500);
    EXPECT_GT(LoudestSample(Render(*synth, 22050)), 500);

    // The reset reaches the synthesizer only when the exclusive bytes arrive intact.
    EXPECT_EQ(synth->SendLong(gmSystemOn, sizeof gmSystemOn), 1);
    Render(*synth, 22050);   // the reverberation dies away
    EXPECT_LE(LoudestSample(Render(*synth, 4410)), ditherLevel);
    EXPECT_EQ(synth->Close(), 1);
}

TEST(FluidSynthOutput, MissingSoundFontOpensNothing)
{
    EXPECT_EQ(FluidSynthOutput::Open("/nonexistent/none.sf2", false), nullptr);
}

TEST(AlsaSequencerOutput, OpensExactlyWhenTheSequencerDoes)
{
    int exists = AlsaSequencerDeviceExists("");
    std::unique_ptr<MidiOut> device = OpenAlsaSequencerOutput("");
    EXPECT_EQ(exists, device != nullptr);
    if (device) {
        EXPECT_EQ(device->SendShort(NoteOnWord(0, 60, 100)), 1);
        EXPECT_EQ(device->SendLong(gmSystemOn, sizeof gmSystemOn), 1);
        EXPECT_EQ(device->Reset(), 1);
        EXPECT_EQ(device->Close(), 1);
    }
    EXPECT_EQ(OpenAlsaSequencerOutput("NoSuchClient:0"), nullptr);
}
