#include "platform/MidiOut.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/AlsaSequencerOutput.h"
#include "platform/FluidSynthOutput.h"
#include "platform/LogMidiOutput.h"

namespace {

enum class Argument { None, Optional, Required };

struct Backend {
    const char* name;
    Argument argument;   // the text after "name:" in TUNEHOUND_MIDI_OUT
    int (*deviceExists)(const std::string& argument);
    std::unique_ptr<MidiOut> (*open)(const std::string& argument);
};

const Backend backends[] = {
    {"synth", Argument::None, FluidSynthDeviceExists, OpenFluidSynthOutput},
    {"alsa", Argument::Optional, AlsaSequencerDeviceExists, OpenAlsaSequencerOutput},
    {"log", Argument::Required, LogDeviceExists, OpenLogMidiOutput},
};

const char validChoices[] = "synth, alsa, alsa:CLIENT:PORT or log:PATH";

struct Choice {
    const Backend* backend = nullptr;   // null when the setting names none
    std::string argument;
};

bool FitsArgument(Argument argument, bool given, const std::string& text)
{
    switch (argument) {
    case Argument::None: return !given;
    case Argument::Optional: return !given || !text.empty();
    case Argument::Required: return given && !text.empty();
    }
    return false;
}

Choice ChosenBackend()
{
    const char* setting = std::getenv("TUNEHOUND_MIDI_OUT");
    std::string value = setting && *setting ? setting : "synth";
    std::string::size_type colon = value.find(':');
    bool given = colon != std::string::npos;
    std::string name = value.substr(0, colon);
    Choice choice;
    choice.argument = given ? value.substr(colon + 1) : std::string();
    for (const Backend& backend : backends)
        if (name == backend.name && FitsArgument(backend.argument, given, choice.argument))
            choice.backend = &backend;
    if (!choice.backend)
        std::fprintf(stderr, "TUNEHOUND_MIDI_OUT: \"%s\" names no MIDI output; choose %s\n",
                     value.c_str(), validChoices);
    return choice;
}

}  // namespace

int MidiOutDeviceExists()
{
    Choice choice = ChosenBackend();
    return choice.backend && choice.backend->deviceExists(choice.argument);
}

std::unique_ptr<MidiOut> OpenMidiOutDevice()
{
    Choice choice = ChosenBackend();
    return choice.backend ? choice.backend->open(choice.argument) : nullptr;
}
