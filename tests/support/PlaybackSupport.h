// Helpers for the playback tests: a fresh working directory, Standard MIDI Files built
// from track bytes, and the lines the log MIDI backend writes.
#pragma once

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Creates a fresh directory under the system's temporary directory, makes it the
// current and the working directory, and returns its path.
std::string EnterFreshWorkingDirectory();

// A format-0 file: header with division, one track chunk holding track.
Bytes FormatZeroFile(int division, const Bytes& track);

void WriteFile(const std::string& path, const Bytes& bytes);

// Points TUNEHOUND_MIDI_OUT at the log backend writing path.
void UseLogOutput(const std::string& path);

struct LogLine {
    double milliseconds;
    std::string operation;   // "open", "short 90 3c 64", ...
};

// The lines of a MIDI log; empty when it does not exist.
std::vector<LogLine> ReadMidiLog(const std::string& path);

// The operations alone, in order.
std::vector<std::string> LoggedOperations(const std::string& path);

// The lines whose operation begins with prefix.
std::vector<LogLine> LinesStartingWith(const std::vector<LogLine>& lines, const std::string& prefix);
