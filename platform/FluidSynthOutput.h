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

// TUNEHOUND_SOUNDFONT, or Debian's General MIDI SoundFont.
std::string ChosenSoundFont();

// TUNEHOUND_GAIN (0.01 to 10, FluidSynth's gain), or the gain that brings ordinary
// General MIDI songs near -6 dBFS.
double ChosenGain();

// The audio drivers the synth tries, in order: the one TUNEHOUND_AUDIO_DRIVER names, or
// pulseaudio (which PipeWire desktops serve too), alsa (device "default") and jack.
std::vector<std::string> AudioDriverOrder();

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
