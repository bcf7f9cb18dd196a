// Downloading MIDI links into the working directory, and the DownloadList.txt catalogue.
#include "collect/MidiDownload.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "collect/FoundList.h"
#include "collect/WholeFileWrite.h"
#include "fetch/HttpGet.h"
#include "textutil/ShowError.h"
#include "textutil/TextScan.h"

char WorkingDirectory[256];

namespace {

const char* const midiMarkers[] = {".mid", ".MID"};

// Only the search thread downloads, one link at a time.
unsigned char downloadBuffer[PageBufferSize];

constexpr int TemporaryNameSize = 64;

// The one temporary name a save goes through: one save runs at a time in a process.
void TemporaryFileName(char* destination)
{
    std::snprintf(destination, TemporaryNameSize, ".tunehound-%ld.part", static_cast<long>(getpid()));
}

}  // namespace

void CaptureWorkingDirectory()
{
    if (getcwd(WorkingDirectory, sizeof WorkingDirectory) == nullptr)
        WorkingDirectory[0] = 0;
}

int IsMidiLink(const char* url)
{
    return ContainsAny(midiMarkers, url);
}

int DownloadMidi(const char* url)
{
    if (!IsMidiLink(url))
        return 0;
    unsigned int length = 0;
    const int fetched = HttpGet(url, downloadBuffer, &length);
    if (fetched) {
        char name[PathBufferSize];
        SavedFileName(FoundCount.load(), url, name);
        SaveMidiFile(downloadBuffer, static_cast<int>(length), name);
    }
    return fetched;
}

void SaveMidiFile(const unsigned char* bytes, int length, const char* name)
{
    char path[PathBufferSize];
    char temporaryName[TemporaryNameSize];
    char temporaryPath[PathBufferSize];
    SavedFilePath(name, path);
    TemporaryFileName(temporaryName);
    SavedFilePath(temporaryName, temporaryPath);
    if (!ReplaceFileWhole(path, temporaryPath, bytes, length > 0 ? static_cast<size_t>(length) : 0))
        ShowError(103);
}

void AppendDownloadList(int number, const char* title, const char* url)
{
    char digits[TextBufferSize];
    PadNumber(number, digits, 4);
    char line[1024];
    const int length = std::snprintf(line, sizeof line, "%s,%.255s,%.255s\r\n", digits, title, url);
    if (!AppendWholeLine("DownloadList.txt", line, static_cast<size_t>(length)))
        ShowError(103);
}

void SavedFileName(int number, const char* url, char* destination)
{
    char digits[TextBufferSize];
    char component[TextBufferSize];
    PadNumber(number, digits, 4);
    LastPathComponent(url, component);
    std::snprintf(destination, PathBufferSize, "%s_%s", digits, component);
}

void SavedFilePath(const char* name, char* destination)
{
    const size_t length = std::strlen(WorkingDirectory);
    const char* separator = length == 0 || WorkingDirectory[length - 1] == '/' ? "" : "/";
    std::snprintf(destination, PathBufferSize, "%s%s%s", WorkingDirectory, separator, name);
}
