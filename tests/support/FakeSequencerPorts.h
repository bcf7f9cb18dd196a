// SPDX-License-Identifier: GPL-3.0-or-later
// A sequencer port listing for tests: a sequencer with the given ports, or none at all.
#pragma once

#include <utility>
#include <vector>

#include "platform/SequencerPorts.h"

class FakeSequencerPorts final : public SequencerPorts {
public:
    FakeSequencerPorts(bool present, std::vector<SequencerPort> ports) : present_(present), ports_(std::move(ports)) {}

    bool ListWritable(std::vector<SequencerPort>* ports) override
    {
        *ports = present_ ? ports_ : std::vector<SequencerPort>{};
        return present_;
    }

private:
    bool present_;
    std::vector<SequencerPort> ports_;
};
