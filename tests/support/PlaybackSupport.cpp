#include "support/PlaybackSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "collect/MidiDownload.h"

std::string EnterFreshWorkingDirectory()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tunehound-playback-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (!mkdtemp(path.data()) || chdir(path.data()) != 0)
        return std::string();
    CaptureWorkingDirectory();
    return path.data();
}

Bytes FormatZeroFile(int division, const Bytes& track)
{
    int length = static_cast<int>(track.size());
    const unsigned char headers[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6,   // header chunk, 6 bytes
        0, 0,                             // format 0
        0, 1,                             // one track
        static_cast<unsigned char>(division >> 8), static_cast<unsigned char>(division & 0xFF),
        'M', 'T', 'r', 'k',
        static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16 & 0xFF),
        static_cast<unsigned char>(length >> 8 & 0xFF), static_cast<unsigned char>(length & 0xFF),
    };
    Bytes file(sizeof headers + track.size());
    std::copy(headers, headers + sizeof headers, file.begin());
    std::copy(track.begin(), track.end(), file.begin() + sizeof headers);
    return file;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void UseLogOutput(const std::string& path)
{
    setenv("TUNEHOUND_MIDI_OUT", ("log:" + path).c_str(), 1);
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
