// SPDX-License-Identifier: GPL-3.0-or-later
// The system's own ALSA sequencer's port list.
#pragma once

#include "platform/SequencerPorts.h"

class AlsaSequencerPorts final : public SequencerPorts {
public:
    bool ListWritable(std::vector<SequencerPort>* ports) override;
};
