// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA sequencer's ports that take MIDI from other programs, as the system lists them
// at the moment: an interface, so that what is made of the list can be tested without a
// sequencer device.
#pragma once

#include <string>
#include <vector>

struct SequencerPort {
    int client = 0;
    int port = 0;
    std::string clientName;
    std::string portName;
};

class SequencerPorts {
public:
    virtual ~SequencerPorts() = default;

    // The ports a MIDI output can be connected to, in the system's order; false when
    // there is no sequencer to ask.
    virtual bool ListWritable(std::vector<SequencerPort>* ports) = 0;
};
