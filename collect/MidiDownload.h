// Downloading a MIDI link into the working directory and cataloguing it.
#pragma once

// The process's current directory, read once at start-up; empty when it cannot be read.
extern char WorkingDirectory[256];

// Room for WorkingDirectory, a separator and the longest saved file name, composed in full.
constexpr int PathBufferSize = 1024;

// Reads the current directory into WorkingDirectory.
void CaptureWorkingDirectory();

// Fetches a MIDI link that the collection does not hold yet and saves its body under the
// first free numbered name (StoreDownload), as a new song of the collection. 1 when saved,
// under *number. Nothing is saved of a response that is not 2xx, of a body that is not a
// whole Standard MIDI File of at most 16 MiB, or of bytes the collection holds already; the
// status line or a box says which (after the GET's own texts).
int DownloadMidi(const char* url, int* number);
int IsMidiLink(const char* url);
void AppendDownloadList(int number, const char* title, const char* url);

// The name a found file is saved and read back under: number with at least 4 digits, "_",
// and the URL's last path component, composed in full. destination holds PathBufferSize
// bytes.
void SavedFileName(int number, const char* url, char* destination);

// WorkingDirectory, "/" unless it already ends in one, then name; the bare name when
// WorkingDirectory is empty. destination holds PathBufferSize bytes.
void SavedFilePath(const char* name, char* destination);
