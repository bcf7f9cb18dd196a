// SPDX-License-Identifier: GPL-3.0-or-later
// Where the collection's files live: the working directory and the names songs are saved
// and read back under.
#pragma once

// The process's current directory, read once at start-up; empty when it cannot be read.
extern char WorkingDirectory[256];

// Room for WorkingDirectory, a separator and the longest saved file name, composed in full.
constexpr int PathBufferSize = 1024;

// Reads the current directory into WorkingDirectory.
void CaptureWorkingDirectory();

// The name a found file is saved and read back under: number with at least 4 digits, "_",
// and the URL's last path component, composed in full; a URL with a "#" (an archive's
// member, a name the server gave) names the file by what follows it. destination holds
// PathBufferSize bytes.
void SavedFileName(int number, const char* url, char* destination);

// WorkingDirectory, "/" unless it already ends in one, then name; the bare name when
// WorkingDirectory is empty. destination holds PathBufferSize bytes.
void SavedFilePath(const char* name, char* destination);
