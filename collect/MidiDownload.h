// Downloading a MIDI link into the working directory and cataloguing it.
#pragma once

// The process's current directory, read once at start-up; empty when it cannot be read.
extern char WorkingDirectory[256];

// Room for WorkingDirectory, a separator and the longest saved file name, composed in full.
constexpr int PathBufferSize = 1024;

// Reads the current directory into WorkingDirectory.
void CaptureWorkingDirectory();

// Fetches a MIDI link and saves its body (SaveMidiFile). 1 when saved, under *number.
int DownloadMidi(const char* url, int* number);
int IsMidiLink(const char* url);

// Saves bytes, the body fetched from url, under the first free numbered name
// (StoreDownload) and holds it as a saved song. 1 when saved, under *number; on failure
// the window shows error 103 and nothing is left behind.
int SaveMidiFile(const unsigned char* bytes, int length, const char* url, int* number);
void AppendDownloadList(int number, const char* title, const char* url);

// The name a found file is saved and read back under: number with at least 4 digits, "_",
// and the URL's last path component, composed in full. destination holds PathBufferSize
// bytes.
void SavedFileName(int number, const char* url, char* destination);

// WorkingDirectory, "/" unless it already ends in one, then name; the bare name when
// WorkingDirectory is empty. destination holds PathBufferSize bytes.
void SavedFilePath(const char* name, char* destination);
