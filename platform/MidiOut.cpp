// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MidiOut.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/AlsaSequencerOutput.h"
#include "platform/FluidSynthOutput.h"
#include "platform/LogMidiOutput.h"
#include "platform/SoundSettings.h"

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

std::mutex failureLock;
std::string failure;

void SetFailure(const std::string& cause)
{
    std::lock_guard<std::mutex> guard(failureLock);
    failure = cause;
}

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
    std::string value = ChosenMidiOutName();
    std::string::size_type colon = value.find(':');
    bool given = colon != std::string::npos;
    std::string name = value.substr(0, colon);
    Choice choice;
    choice.argument = given ? value.substr(colon + 1) : std::string();
    for (const Backend& backend : backends)
        if (name == backend.name && FitsArgument(backend.argument, given, choice.argument))
            choice.backend = &backend;
    if (!choice.backend) {
        bool fromEnvironment = IsSetInEnvironment(OutputVariable);
        ReportMidiOutFailure(std::string(fromEnvironment ? OutputVariable : "the kept output") + ": \"" + value +
                                 "\" names no MIDI output; choose " + validChoices,
                             (fromEnvironment ? std::string(OutputVariable) + " の" : std::string("演奏の設定の")) +
                                 "「" + value + "」はどの出力でもありません");
    }
    return choice;
}

}  // namespace

int MidiOutDeviceExists()
{
    SetFailure("");
    Choice choice = ChosenBackend();
    return choice.backend && choice.backend->deviceExists(choice.argument);
}

std::unique_ptr<MidiOut> OpenMidiOutDevice()
{
    SetFailure("");
    Choice choice = ChosenBackend();
    return choice.backend ? choice.backend->open(choice.argument) : nullptr;
}

std::string ChosenMidiOutName()
{
    std::string chosen = EnvironmentOr(OutputVariable, KeptSoundSettings().output);
    return chosen.empty() ? "synth" : chosen;
}

std::string ChosenMidiOutSetup()
{
    std::string setup = ChosenMidiOutName() + '\n' + ChosenSoundFont();
    for (const std::string& driver : AudioDriverOrder())
        setup += '\n' + driver;
    return setup;
}

std::string MidiOutFailure()
{
    std::lock_guard<std::mutex> guard(failureLock);
    return failure;
}

void ReportMidiOutFailure(const std::string& detail, const std::string& cause)
{
    std::fprintf(stderr, "%s\n", detail.c_str());
    SetFailure(cause);
}
