// Downloading MIDI links into the working directory, and the DownloadList.txt catalogue.
#include "collect/MidiDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "collect/FoundList.h"
#include "fetch/HttpGet.h"
#include "textutil/ShowError.h"
#include "textutil/TextScan.h"

char WorkingDirectory[256];

namespace {

const char* const midiMarkers[] = {".mid", ".MID"};

// Only the search thread downloads, one link at a time.
unsigned char downloadBuffer[PageBufferSize];

bool WriteAll(int file, const unsigned char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = write(file, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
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
    SavedFilePath(name, path);
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        ShowError(103);
        return;
    }
    const bool written = WriteAll(file, bytes, length > 0 ? static_cast<size_t>(length) : 0);
    const bool closed = close(file) == 0;
    if (!written || !closed)
        ShowError(103);
}

// One write to a file opened for appending, so a line is never left half written.
void AppendDownloadList(int number, const char* title, const char* url)
{
    char digits[TextBufferSize];
    PadNumber(number, digits, 4);
    char line[1024];
    const int length = std::snprintf(line, sizeof line, "%s,%.255s,%.255s\r\n", digits, title, url);
    const int file = open("DownloadList.txt", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0) {
        ShowError(103);
        return;
    }
    const ssize_t written = write(file, line, static_cast<size_t>(length));
    const bool closed = close(file) == 0;
    if (written != length || !closed)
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
