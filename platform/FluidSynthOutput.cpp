#include "platform/FluidSynthOutput.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char defaultSoundFont[] = "/usr/share/sounds/sf2/default-GM.sf2";
constexpr double SynthSampleRate = 44100.0;

}  // namespace

struct FluidSynthOutput::Handles {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;

    ~Handles()
    {
        // The driver's thread pulls from the synthesizer, so it goes first.
        if (driver)
            delete_fluid_audio_driver(driver);
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

std::string ChosenSoundFont()
{
    const char* chosen = std::getenv("TUNEHOUND_SOUNDFONT");
    return chosen && *chosen ? chosen : defaultSoundFont;
}

std::unique_ptr<FluidSynthOutput> FluidSynthOutput::Open(const std::string& soundFont, bool withAudio)
{
    auto handles = std::make_unique<Handles>();
    handles->settings = new_fluid_settings();
    if (!handles->settings)
        return nullptr;
    fluid_settings_setnum(handles->settings, "synth.sample-rate", SynthSampleRate);
    handles->synth = new_fluid_synth(handles->settings);
    if (!handles->synth)
        return nullptr;
    if (fluid_synth_sfload(handles->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        std::fprintf(stderr, "FluidSynthOutput::Open: cannot load SoundFont %s\n", soundFont.c_str());
        return nullptr;
    }
    if (withAudio) {
        handles->driver = new_fluid_audio_driver(handles->settings, handles->synth);
        if (!handles->driver) {
            std::fputs("FluidSynthOutput::Open: cannot open the audio output\n", stderr);
            return nullptr;
        }
    }
    return std::unique_ptr<FluidSynthOutput>(new FluidSynthOutput(std::move(handles)));
}

FluidSynthOutput::FluidSynthOutput(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

FluidSynthOutput::~FluidSynthOutput() = default;

int FluidSynthOutput::SendShort(std::uint32_t word)
{
    if (!handles_)
        return 0;
    fluid_synth_t* synth = handles_->synth;
    int status = word & 0xFF;
    int channel = status & 0x0F;
    int first = word >> 8 & 0x7F;
    int second = word >> 16 & 0x7F;
    switch (status & 0xF0) {
    case 0x80:
        // FluidSynth reports a key that is not sounding as a failure; the device took it.
        fluid_synth_noteoff(synth, channel, first);
        return 1;
    case 0x90:
        // A velocity of 0 is a note-off inside FluidSynth, with the same report.
        if (second == 0) {
            fluid_synth_noteoff(synth, channel, first);
            return 1;
        }
        return fluid_synth_noteon(synth, channel, first, second) == FLUID_OK;
    case 0xA0: return fluid_synth_key_pressure(synth, channel, first, second) == FLUID_OK;
    case 0xB0: return fluid_synth_cc(synth, channel, first, second) == FLUID_OK;
    case 0xC0: return fluid_synth_program_change(synth, channel, first) == FLUID_OK;
    case 0xD0: return fluid_synth_channel_pressure(synth, channel, first) == FLUID_OK;
    case 0xE0: return fluid_synth_pitch_bend(synth, channel, first | second << 7) == FLUID_OK;
    default: return 0;
    }
}

int FluidSynthOutput::SendLong(const unsigned char* bytes, int length)
{
    if (!handles_ || length < 1)
        return 0;
    // Anything not framed by F0 is an end-of-exclusive with stray data bytes, which a
    // synthesizer ignores.
    if (bytes[0] != 0xF0)
        return 1;
    int payload = length - 1;
    if (payload > 0 && bytes[length - 1] == 0xF7)
        --payload;
    return fluid_synth_sysex(handles_->synth, reinterpret_cast<const char*>(bytes + 1), payload,
                             nullptr, nullptr, nullptr, 0) == FLUID_OK;
}

int FluidSynthOutput::Reset()
{
    if (!handles_)
        return 0;
    return fluid_synth_all_notes_off(handles_->synth, -1) == FLUID_OK;
}

int FluidSynthOutput::Close()
{
    if (!handles_)
        return 0;
    handles_.reset();
    return 1;
}

int FluidSynthOutput::RenderSamples(short* samples, int frames)
{
    if (!handles_)
        return 0;
    return fluid_synth_write_s16(handles_->synth, frames, samples, 0, 2, samples, 1, 2) == FLUID_OK;
}

int FluidSynthDeviceExists(const std::string&)
{
    std::string soundFont = ChosenSoundFont();
    if (access(soundFont.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "FluidSynthOutput: no SoundFont at %s\n", soundFont.c_str());
        return 0;
    }
    return 1;
}

std::unique_ptr<MidiOut> OpenFluidSynthOutput(const std::string&)
{
    return FluidSynthOutput::Open(ChosenSoundFont(), true);
}
