// SPDX-License-Identifier: GPL-3.0-or-later
// The synth backend: FluidSynth with a General MIDI SoundFont, loaded once for the whole
// process, sounding through the first audio driver that opens (PulseAudio through a
// stream of our own; the messages taking effect at the 64-sample block that holds their
// due time, one fixed latency later), or rendered on demand without a sound card.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MidiOut.h"

// The synthesizer's sample rate, live and rendered, and the frames of its blocks: it takes
// in messages only between blocks.
constexpr int SynthSampleRate = 44100;
constexpr int SynthBlockFrames = 64;

// The gain that brings ordinary General MIDI songs near -6 dBFS, and the range of
// FluidSynth's gain that a choice may take.
constexpr double DefaultSynthGain = 0.25;
constexpr double LeastSynthGain = 0.01;
constexpr double MostSynthGain = 10.0;

constexpr bool IsSynthGain(double gain)
{
    return gain >= LeastSynthGain && gain <= MostSynthGain;
}

// Debian's General MIDI SoundFont.
constexpr const char* DefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

// TUNEHOUND_SOUNDFONT, else the kept SoundFont, else DefaultSoundFont.
std::string ChosenSoundFont();

// TUNEHOUND_GAIN, else the kept gain, else DefaultSynthGain; a gain that is no IsSynthGain
// counts as none.
double ChosenGain();

// Sets the synthesizer's gain to ChosenGain() at once, for the notes sounding too; until
// the first song has made the synthesizer, Open does it then. Any thread.
void ApplyChosenGain();

// The drivers an automatic choice tries in order: pulseaudio (which PipeWire desktops
// serve too), alsa (device "default") and jack.
std::vector<std::string> AutomaticAudioDrivers();

// The audio drivers the synth tries, in order: the one TUNEHOUND_AUDIO_DRIVER names, else
// the kept one, else AutomaticAudioDrivers().
std::vector<std::string> AudioDriverOrder();

// Whether FluidSynth loads the SoundFont at path, tried on a synthesizer of its own so
// the one that plays is left as it is; when it does not, *reason says why, in Japanese
// for the window.
bool SoundFontLoads(const std::string& path, std::string* reason);

// Calls open for each driver of AudioDriverOrder() until one returns true; gives that
// driver's name, or an empty one when none opened.
std::string OpenFirstAudioDriver(const std::function<bool(const std::string& driver)>& open);

class FluidSynthOutput final : public MidiOut {
public:
    // With audio, the synthesizer sounds through the first audio driver that opens, once
    // the stream's clock has settled; without, nothing sounds and RenderSamples pulls its
    // output. Either way it starts from General MIDI's defaults: no state of an earlier
    // song carries over.
    // Null (with the failure reported) when the SoundFont does not load or no audio
    // driver opens. One output is open at a time.
    static std::unique_ptr<FluidSynthOutput> Open(const std::string& soundFont, bool withAudio);

    ~FluidSynthOutput() override;

    int SendShort(std::uint32_t word) override;
    int SendLong(const unsigned char* bytes, int length) override;
    int Reset() override;
    int Close() override;
    void SetDueTime(long long dueTime) override;

    // Without audio: renders frames of interleaved 16-bit stereo into samples; 1 on success.
    // Live or rendered, peaks above the soft clip's knee are rounded off, never clipped.
    int RenderSamples(short* samples, int frames);

private:
    struct Stream;   // the audio driver and the schedule its callback renders by
    explicit FluidSynthOutput(std::unique_ptr<Stream> stream);

    int Send(const unsigned char* bytes, int length);

    bool open_ = true;
    std::unique_ptr<Stream> stream_;   // null without audio
    long long dueTime_ = 0;
    std::vector<float> rendered_;   // RenderSamples' output before it becomes 16-bit
};

// The backend table's entries: no argument, the SoundFont from ChosenSoundFont().
int FluidSynthDeviceExists(const std::string& argument);
std::unique_ptr<MidiOut> OpenFluidSynthOutput(const std::string& argument);
