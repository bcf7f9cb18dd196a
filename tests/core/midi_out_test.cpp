// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "platform/AlsaSequencerOutput.h"
#include "platform/FluidSynthOutput.h"
#include "platform/MidiOut.h"
#include "platform/SoftClip.h"
#include "support/PlaybackSupport.h"
#include "support/TempDirectory.h"

namespace {

const unsigned char gmSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

std::uint32_t NoteOnWord(int channel, int note, int velocity)
{
    return static_cast<std::uint32_t>(0x90 | channel) | note << 8 | velocity << 16;
}

// Silence, or a reverberation's last trace.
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
        EXPECT_EQ(ChosenMidiOutName(), setting);
        EXPECT_EQ(MidiOutFailure(), std::string("TUNEHOUND_MIDI_OUT の「") + setting + "」はどの出力でもありません");
    }
}

TEST(MidiOutChoice, SynthIsTheDefaultAndNeedsItsSoundFont)
{
    unsetenv("TUNEHOUND_MIDI_OUT");
    setenv("TUNEHOUND_SOUNDFONT", "/nonexistent/none.sf2", 1);
    EXPECT_EQ(MidiOutDeviceExists(), 0);
    EXPECT_EQ(MidiOutFailure(), "SoundFont「/nonexistent/none.sf2」がありません");
    EXPECT_EQ(OpenMidiOutDevice(), nullptr);
    unsetenv("TUNEHOUND_SOUNDFONT");
    EXPECT_EQ(ChosenSoundFont(), "/usr/share/sounds/sf2/default-GM.sf2");
    EXPECT_EQ(MidiOutDeviceExists(), 1);
    EXPECT_EQ(MidiOutFailure(), "");
    EXPECT_EQ(ChosenMidiOutName(), "synth");
}

TEST(FluidSynthOutput, RendersSoundForANoteAndSilenceAfterGmSystemOn)
{
    std::unique_ptr<FluidSynthOutput> synth = FluidSynthOutput::Open(TestSoundFont, false);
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

// Sixteen loud chords at ten times FluidSynth's gain: far past full scale before the soft
// clip, rounded off below it after.
TEST(FluidSynthOutput, LoudChordsAreRoundedOffNeverClipped)
{
    setenv("TUNEHOUND_GAIN", "10", 1);
    std::unique_ptr<FluidSynthOutput> synth = FluidSynthOutput::Open(TestSoundFont, false);
    unsetenv("TUNEHOUND_GAIN");
    ASSERT_NE(synth, nullptr);
    for (int channel = 0; channel < 16; ++channel)
        for (int note : {48, 55, 60, 64})
            EXPECT_EQ(synth->SendShort(NoteOnWord(channel, note, 127)), 1);
    int loudest = LoudestSample(Render(*synth, 22050));
    EXPECT_GT(loudest, static_cast<int>(SoftClipKnee * 32767));
    EXPECT_LE(loudest, static_cast<int>(SoftClipCeiling * 32767) + 1);
    EXPECT_EQ(synth->Close(), 1);
}

TEST(SoftClip, PassesQuietSamplesAndBendsLoudOnesUpToTheCeiling)
{
    for (float sample : {0.0f, 0.25f, -0.5f, SoftClipKnee, -SoftClipKnee})
        EXPECT_EQ(SoftClip(sample), sample);
    float previous = SoftClipKnee;
    for (float sample = SoftClipKnee + 0.01f; sample < 50.0f; sample *= 1.1f) {
        float bent = SoftClip(sample);
        EXPECT_GE(bent, previous) << sample;   // louder never turns quieter
        EXPECT_LE(bent, SoftClipCeiling) << sample;
        EXPECT_EQ(SoftClip(-sample), -bent);
        previous = bent;
    }
    // Just past the knee the curve carries on straight: no corner to hear.
    EXPECT_NEAR(SoftClip(SoftClipKnee + 0.001f), SoftClipKnee + 0.001f, 1e-5);
}

// The synthesizer lives on from song to song; what one song set must not reach the next.
TEST(FluidSynthOutput, EachOpenStartsFromGeneralMidiDefaults)
{
    std::unique_ptr<FluidSynthOutput> first = FluidSynthOutput::Open(TestSoundFont, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->SendShort(0x0007B0), 1);   // volume 0 on channel 0
    EXPECT_EQ(first->SendShort(0x000BB0), 1);   // expression 0
    EXPECT_EQ(first->Close(), 1);

    std::unique_ptr<FluidSynthOutput> next = FluidSynthOutput::Open(TestSoundFont, false);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->SendShort(NoteOnWord(0, 60, 100)), 1);
    EXPECT_GT(LoudestSample(Render(*next, 4410)), 500);
    EXPECT_EQ(next->Close(), 1);
}

// Loaded once for the process: a second song does not read the SoundFont again, here
// gone in between.
TEST_F(LogMidiOutput, TheSoundFontIsLoadedOnce)
{
    const std::string soundFont = directory.File("copy.sf2");
    WriteFileBytes(soundFont, [] {
        std::string bytes = ReadFileBytes(TestSoundFont);
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }());
    std::unique_ptr<FluidSynthOutput> first = FluidSynthOutput::Open(soundFont, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Close(), 1);
    ASSERT_EQ(unlink(soundFont.c_str()), 0);

    std::unique_ptr<FluidSynthOutput> next = FluidSynthOutput::Open(soundFont, false);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->SendShort(NoteOnWord(0, 60, 100)), 1);
    EXPECT_GT(LoudestSample(Render(*next, 4410)), 500);
}

TEST(FluidSynthOutput, MissingSoundFontOpensNothingAndSaysWhy)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(FluidSynthOutput::Open("/nonexistent/none.sf2", false), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot load SoundFont /nonexistent/none.sf2"),
              std::string::npos);
    EXPECT_EQ(MidiOutFailure(), "SoundFont「/nonexistent/none.sf2」を読み込めません");
}

TEST(AudioDrivers, TriedInTheirOrderUntilOneOpens)
{
    struct Case {
        const char* chosen;   // TUNEHOUND_AUDIO_DRIVER, or null
        const char* opens;    // the only driver that opens
        std::string opened;
        std::vector<std::string> tried;
    };
    const Case cases[] = {
        {nullptr, "pulseaudio", "pulseaudio", {"pulseaudio"}},
        {nullptr, "alsa", "alsa", {"pulseaudio", "alsa"}},
        {nullptr, "none", "", {"pulseaudio", "alsa", "jack"}},
        {"jack", "pulseaudio", "", {"jack"}},
        {"jack", "jack", "jack", {"jack"}},
    };
    for (const Case& c : cases) {
        if (c.chosen)
            setenv("TUNEHOUND_AUDIO_DRIVER", c.chosen, 1);
        else
            unsetenv("TUNEHOUND_AUDIO_DRIVER");
        std::vector<std::string> tried;
        std::string opened = OpenFirstAudioDriver([&](const std::string& driver) {
            tried.push_back(driver);
            return driver == c.opens;
        });
        EXPECT_EQ(opened, c.opened) << c.opens;
        EXPECT_EQ(tried, c.tried) << c.opens;
    }
}

// With nothing to open, the synth output tries every driver and says which it tried.
TEST_F(LogMidiOutput, SynthWithoutASoundServerSaysWhichDriversItTried)
{
    UseNoSoundServer(directory.File("empty.conf"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(FluidSynthOutput::Open(TestSoundFont, true), nullptr);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot open the audio output (tried pulseaudio, alsa, jack)"), std::string::npos) << said;
    EXPECT_EQ(MidiOutFailure(), "音声出力を開けません（pulseaudio, alsa, jack を試しました）");

    setenv("TUNEHOUND_AUDIO_DRIVER", "bogus", 1);
    EXPECT_EQ(FluidSynthOutput::Open(TestSoundFont, true), nullptr);
    EXPECT_EQ(MidiOutFailure(), "音声出力を開けません（bogus を試しました）");
}

TEST(FluidSynthGain, TunehoundGainOverridesTheDefaultWithinFluidSynthsRange)
{
    unsetenv("TUNEHOUND_GAIN");
    const double standard = ChosenGain();
    struct Case {
        const char* setting;
        double gain;
    };
    for (Case c : {Case{"0.5", 0.5}, Case{"10", 10.0}, Case{"0", standard}, Case{"11", standard},
                   Case{"loud", standard}, Case{"", standard}}) {
        setenv("TUNEHOUND_GAIN", c.setting, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ChosenGain(), c.gain) << c.setting;
        testing::internal::GetCapturedStderr();
    }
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
