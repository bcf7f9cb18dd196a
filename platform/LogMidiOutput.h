// SPDX-License-Identifier: GPL-3.0-or-later
// The log:PATH backend: every operation becomes one line of PATH, for playback without sound.
#pragma once

#include <memory>
#include <string>

#include "platform/MidiOut.h"

int LogDeviceExists(const std::string& path);

// The first open of a path in this process truncates the file; later opens append, so a
// run of several songs leaves one log.
std::unique_ptr<MidiOut> OpenLogMidiOutput(const std::string& path);
