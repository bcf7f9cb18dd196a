// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PlaybackSupport.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/FluidSynthOutput.h"

void UseLogOutput(const std::string& path)
{
    setenv("TUNEHOUND_MIDI_OUT", ("log:" + path).c_str(), 1);
}

void UseNoSoundServer(const std::string& emptyFile)
{
    std::ofstream(emptyFile).close();
    setenv("PULSE_SERVER", "unix:/nonexistent/pulse/native", 1);
    setenv("ALSA_CONFIG_PATH", emptyFile.c_str(), 1);   // no "default" device defined
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", "tunehound-none", 1);
    unsetenv("TUNEHOUND_AUDIO_DRIVER");
}

std::vector<LogLine> ReadMidiLog(const std::string& path)
{
    std::vector<LogLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        std::string::size_type space = text.find(' ');
        if (space == std::string::npos)
            continue;
        lines.push_back({std::stod(text.substr(0, space)), text.substr(space + 1)});
    }
    return lines;
}

std::vector<std::string> LoggedOperations(const std::string& path)
{
    std::vector<std::string> operations;
    for (const LogLine& line : ReadMidiLog(path))
        operations.push_back(line.operation);
    return operations;
}

std::vector<LogLine> LinesStartingWith(const std::vector<LogLine>& lines, const std::string& prefix)
{
    std::vector<LogLine> found;
    for (const LogLine& line : lines)
        if (line.operation.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

int HeldLevelAfterAChange(FluidSynthOutput& synth)
{
    const int frames = SynthSampleRate / 10;
    std::vector<short> samples(2 * static_cast<std::size_t>(frames));
    int rendered = synth.RenderSamples(samples.data(), frames);
    rendered &= synth.RenderSamples(samples.data(), frames);
    int loudest = 0;
    for (short sample : samples)
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    return rendered ? loudest : -1;
}
