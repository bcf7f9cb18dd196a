// The synth backend: FluidSynth with a General MIDI SoundFont, sounding through
// FluidSynth's default audio driver, or rendered on demand without a sound card.
#pragma once

#include <memory>
#include <string>

#include "platform/MidiOut.h"

// TUNEHOUND_SOUNDFONT, or Debian's General MIDI SoundFont.
std::string ChosenSoundFont();

class FluidSynthOutput final : public MidiOut {
public:
    // With audio, the synthesizer sounds through FluidSynth's default audio driver;
    // without, nothing sounds and RenderSamples pulls its output. Null when the
    // SoundFont does not load or the audio output cannot be opened.
    static std::unique_ptr<FluidSynthOutput> Open(const std::string& soundFont, bool withAudio);

    ~FluidSynthOutput() override;

    int SendShort(std::uint32_t word) override;
    int SendLong(const unsigned char* bytes, int length) override;
    int Reset() override;
    int Close() override;

    // Renders frames of interleaved 16-bit stereo into samples; 1 on success.
    int RenderSamples(short* samples, int frames);

private:
    struct Handles;   // FluidSynth's settings, synthesizer and audio driver
    explicit FluidSynthOutput(std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> handles_;
};

// The backend table's entries: no argument, the SoundFont from ChosenSoundFont().
int FluidSynthDeviceExists(const std::string& argument);
std::unique_ptr<MidiOut> OpenFluidSynthOutput(const std::string& argument);
