// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SoundSettings.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex keptLock;
SoundSettings kept;

}  // namespace

bool operator==(const SoundSettings& a, const SoundSettings& b)
{
    return a.output == b.output && a.soundFont == b.soundFont && a.audioDriver == b.audioDriver && a.gain == b.gain;
}

void KeepSoundSettings(const SoundSettings& settings)
{
    std::lock_guard<std::mutex> guard(keptLock);
    kept = settings;
}

SoundSettings KeptSoundSettings()
{
    std::lock_guard<std::mutex> guard(keptLock);
    return kept;
}

bool IsSetInEnvironment(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

std::string EnvironmentOr(const char* variable, const std::string& keptValue)
{
    const char* value = std::getenv(variable);
    return value && *value ? std::string(value) : keptValue;
}
