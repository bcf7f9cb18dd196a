// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings dialog offers for the output and the audio driver, and what it says
// about the environment variables that outrank its choices for the run.
#pragma once

#include <string>
#include <vector>

#include "platform/SequencerPorts.h"

struct Choice {
    std::string setting;   // as the kept setting (and its environment variable) names it
    std::string label;     // as the dialog shows it
};

struct Choices {
    std::vector<Choice> choices;
    int selected = 0;    // the kept setting's
    std::string note;    // a line to show under the choices; empty for none
};

// The synth, each ALSA sequencer port that takes MIDI as the system lists it now, and a
// port of Tunehound's own; the note says why no port is listed. kept: the kept output,
// empty for the default.
Choices ListOutputChoices(SequencerPorts& ports, const std::string& kept);

// The automatic order, then each of its drivers. kept: empty for the automatic order.
Choices ListAudioDriverChoices(const std::string& kept);

// Names the sound variables that are set, which win over the dialog's choices for the
// run; empty when none is.
std::string EnvironmentNote();
