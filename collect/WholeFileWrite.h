// Writing files so that a fault or a kill at any moment never leaves one half written.
#pragma once

#include <cstddef>

// ".STEM-PID.part" into destination (size bytes): a temporary name for this process's
// files, which no other process in the same directory uses.
void TemporaryFileName(const char* stem, char* destination, std::size_t size);

// Writes bytes into a new file at path, removing a leftover of a killed run first; the
// file is removed again when the write fails. 1 on success.
int WriteNewFile(const char* path, const unsigned char* bytes, std::size_t length);

// Writes bytes to temporaryPath, then renames it over path, so path holds either its
// earlier content or all of bytes. On failure the temporary file is removed. 1 on success.
int ReplaceFileWhole(const char* path, const char* temporaryPath, const unsigned char* bytes,
                     std::size_t length);

// Appends line to the text file at path (created when missing), all of it or nothing: a
// write that comes up short is cut back to the file's earlier length. A file left ending
// inside a line gets CR LF first, so the new line starts on a line of its own. 1 on success.
int AppendWholeLine(const char* path, const char* line, std::size_t length);
