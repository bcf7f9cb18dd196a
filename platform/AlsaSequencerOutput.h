// SPDX-License-Identifier: GPL-3.0-or-later
// The alsa[:CLIENT:PORT] backend: an ALSA sequencer output port named "Tunehound" that
// other programs can connect to, subscribed to CLIENT:PORT when one is given.
#pragma once

#include <memory>
#include <string>

#include "platform/MidiOut.h"

// 1 when the ALSA sequencer can be opened.
int AlsaSequencerDeviceExists(const std::string& destination);

// destination: empty, or CLIENT:PORT in any form aconnect accepts.
std::unique_ptr<MidiOut> OpenAlsaSequencerOutput(const std::string& destination);
