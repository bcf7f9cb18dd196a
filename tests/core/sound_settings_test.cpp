// SPDX-License-Identifier: GPL-3.0-or-later
// The kept sound settings under their environment variables, the volume changed on a
// sounding synthesizer, the SoundFont check, and what the settings dialog offers, the
// sequencer's ports coming from a fake listing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <random>

#include "app/SoundChoices.h"
#include "platform/FluidSynthOutput.h"
#include "platform/MidiOut.h"
#include "platform/SoundSettings.h"
#include "support/FakeSequencerPorts.h"
#include "support/PlaybackSupport.h"
#include "support/TempDirectory.h"

namespace {

void SetOrUnset(const char* variable, const char* value)
{
    if (value)
        setenv(variable, value, 1);
    else
        unsetenv(variable);
}

std::vector<std::string> Settings(const Choices& offered)
{
    std::vector<std::string> settings;
    for (const Choice& choice : offered.choices)
        settings.push_back(choice.setting);
    return settings;
}


}  // namespace

TEST(SoundSettings, EnvironmentWinsOverTheKeptSettingWhichWinsOverTheDefault)
{
    const SoundSettings kept = {"alsa:20:0", "/kept.sf2", "jack", 0.5};
    struct Case {
        const char* name;
        SoundSettings kept;
        const char* environment[4];   // TUNEHOUND_MIDI_OUT, _SOUNDFONT, _AUDIO_DRIVER, _GAIN; null: unset
        std::string output;
        std::string soundFont;
        std::vector<std::string> drivers;
        double gain;
    };
    const Case cases[] = {
        {"nothing", {}, {}, "synth", DefaultSoundFont, {"pulseaudio", "alsa", "jack"}, DefaultSynthGain},
        {"kept", kept, {}, "alsa:20:0", "/kept.sf2", {"jack"}, 0.5},
        {"both", kept, {"log:x", "/env.sf2", "alsa", "2"}, "log:x", "/env.sf2", {"alsa"}, 2.0},
        {"empty variables", kept, {"", "", "", ""}, "alsa:20:0", "/kept.sf2", {"jack"}, 0.5},
        {"gain out of range", {"", "", "", 20.0}, {}, "synth", DefaultSoundFont, {"pulseaudio", "alsa", "jack"},
         DefaultSynthGain},
        {"unreadable gain variable", kept, {nullptr, nullptr, nullptr, "loud"}, "alsa:20:0", "/kept.sf2", {"jack"}, 0.5},
    };
    const char* variables[] = {OutputVariable, SoundFontVariable, AudioDriverVariable, GainVariable};
    for (const Case& c : cases) {
        KeepSoundSettings(c.kept);
        for (int i = 0; i < 4; ++i)
            SetOrUnset(variables[i], c.environment[i]);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ChosenMidiOutName(), c.output) << c.name;
        EXPECT_EQ(ChosenSoundFont(), c.soundFont) << c.name;
        EXPECT_EQ(AudioDriverOrder(), c.drivers) << c.name;
        EXPECT_EQ(ChosenGain(), c.gain) << c.name;
        testing::internal::GetCapturedStderr();
    }
}

TEST(SoundSettings, AKeptOutputThatNamesNoBackendSaysItIsTheSetting)
{
    unsetenv(OutputVariable);
    KeepSoundSettings({"bogus", "", "", 0});
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenMidiOutDevice(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the kept output: \"bogus\" names no MIDI output"),
              std::string::npos);
    EXPECT_EQ(MidiOutFailure(), "演奏の設定の「bogus」はどの出力でもありません");
}

// A held organ note: the new gain reaches it at once, unless TUNEHOUND_GAIN rules the run.
TEST(SoundSettings, TheChosenGainReachesASoundingNote)
{
    unsetenv(GainVariable);
    KeepSoundSettings({});
    std::unique_ptr<FluidSynthOutput> synth = FluidSynthOutput::Open(TestSoundFont, false);
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->SendShort(HeldOrganNote[0]), 1);
    EXPECT_EQ(synth->SendShort(HeldOrganNote[1]), 1);
    const int before = HeldLevelAfterAChange(*synth);
    ASSERT_GT(before, 500);

    KeepSoundSettings({"", "", "", DefaultSynthGain / 2});
    ApplyChosenGain();
    const int halved = HeldLevelAfterAChange(*synth);
    EXPECT_NEAR(static_cast<double>(halved) / before, 0.5, 0.05) << before << " " << halved;

    setenv(GainVariable, "0.25", 1);
    KeepSoundSettings({"", "", "", DefaultSynthGain / 4});
    ApplyChosenGain();
    EXPECT_NEAR(static_cast<double>(HeldLevelAfterAChange(*synth)) / before, 1.0, 0.05);
    EXPECT_EQ(synth->Close(), 1);
}

TEST(SoundSettings, ASoundFontIsTriedBeforeItIsTaken)
{
    TempDirectory directory;
    ASSERT_TRUE(directory.Entered());
    std::vector<unsigned char> noise(4096);
    std::mt19937 random(17);
    for (unsigned char& byte : noise)
        byte = static_cast<unsigned char>(random());
    WriteFileBytes(directory.File("noise.sf2"), noise);
    // The RIFF header of a real SoundFont, its body cut short.
    const std::string whole = ReadFileBytes(TestSoundFont);
    ASSERT_GT(whole.size(), 65536u);
    WriteFileBytes(directory.File("cut.sf2"), std::vector<unsigned char>(whole.begin(), whole.begin() + 65536));

    struct Case {
        std::string path;
        bool loads;
        std::string reason;
    };
    const Case cases[] = {
        {TestSoundFont, true, ""},
        {directory.File("noise.sf2"), false, "SoundFont（SF2、SF3）の形式ではありません"},
        {directory.File("cut.sf2"), false, "FluidSynth が読み込めません（壊れているか、対応していない形式です）"},
        {directory.File("missing.sf2"), false, "ファイルを開けません（No such file or directory）"},
    };
    for (const Case& c : cases) {
        std::string reason;
        testing::internal::CaptureStderr();
        EXPECT_EQ(SoundFontLoads(c.path, &reason), c.loads) << c.path;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(reason, c.reason) << c.path;
    }
}

TEST(SoundChoices, OutputsAreTheSynthTheListedPortsAndAPortOfOurOwn)
{
    const std::vector<SequencerPort> two = {{14, 0, "Midi Through", "Midi Through Port-0"},
                                            {20, 1, "USB MIDI", "Port 2"}};
    struct Case {
        const char* name;
        bool present;
        std::vector<SequencerPort> ports;
        std::string kept;
        std::vector<std::string> settings;
        int selected;
        std::string note;
    };
    const Case cases[] = {
        {"no sequencer", false, two, "", {"synth", "alsa"}, 0,
         "ALSA シーケンサーがないため、ALSA のポートは一覧にありません。"},
        {"no port", true, {}, "alsa", {"synth", "alsa"}, 1, "MIDI を送れる ALSA のポートがありません。"},
        {"two ports", true, two, "alsa:20:1", {"synth", "alsa:14:0", "alsa:20:1", "alsa"}, 2, ""},
        {"kept port gone", true, two, "alsa:24:0", {"synth", "alsa:14:0", "alsa:20:1", "alsa", "alsa:24:0"}, 4, ""},
    };
    for (const Case& c : cases) {
        FakeSequencerPorts ports(c.present, c.ports);
        const Choices offered = ListOutputChoices(ports, c.kept);
        EXPECT_EQ(Settings(offered), c.settings) << c.name;
        EXPECT_EQ(offered.selected, c.selected) << c.name;
        EXPECT_EQ(offered.note, c.note) << c.name;
    }

    FakeSequencerPorts ports(true, two);
    const Choices offered = ListOutputChoices(ports, "alsa:24:0");
    std::vector<std::string> labels;
    for (const Choice& choice : offered.choices)
        labels.push_back(choice.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"内蔵シンセサイザー", "Midi Through: Midi Through Port-0 (14:0)",
                                                "USB MIDI: Port 2 (20:1)", "ALSAポートを作成",
                                                "alsa:24:0（一覧にありません）"}));
}

TEST(SoundChoices, AudioDriversAreTheAutomaticOrderThenEachOfIt)
{
    const Choices automatic = ListAudioDriverChoices("");
    EXPECT_EQ(Settings(automatic), (std::vector<std::string>{"", "pulseaudio", "alsa", "jack"}));
    EXPECT_EQ(automatic.choices[0].label, "自動（pulseaudio、alsa、jack の順）");
    EXPECT_EQ(automatic.selected, 0);
    EXPECT_EQ(ListAudioDriverChoices("jack").selected, 3);
    const Choices other = ListAudioDriverChoices("oss");
    EXPECT_EQ(Settings(other).back(), "oss");
    EXPECT_EQ(other.selected, 4);
}
