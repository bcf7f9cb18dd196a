// SPDX-License-Identifier: GPL-3.0-or-later
// Writing files so that a fault or a kill at any moment never leaves one half written.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>

// The write(2) every file written here goes through; a test puts in its place one that
// fails as a full or broken disk would.
using FileWriteCall = ssize_t (*)(int file, const void* bytes, std::size_t length);
extern std::atomic<FileWriteCall> FileWrite;

// ".STEM-PID.part" into destination (size bytes): a temporary name for this process's
// files, which no other process in the same directory uses.
void TemporaryFileName(const char* stem, char* destination, std::size_t size);

// A new file written in pieces at path, a temporary name: a leftover of a killed run there is
// removed first, and O_EXCL makes sure the bytes go into a file of ours, never through a
// link someone left in its place. Whatever is still at path when it is destroyed is removed,
// so the caller renames the finished file away to keep it.
class NewFile {
public:
    explicit NewFile(const char* path);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // False once any write (or the creation) has failed.
    bool Write(const void* bytes, std::size_t length);
    // Closes the file; true when it was created and every write and the close succeeded.
    bool Finish();
    // The errno of the first step that failed; 0 while none has.
    int Error() const { return error_; }

private:
    const char* path_;
    int file_;
    int error_ = 0;
};

// Writes bytes to temporaryPath, then renames it over path, so path holds either its
// earlier content or all of bytes. On failure the temporary file is removed. 0 on success,
// else the errno of the step that failed.
int ReplaceFileWhole(const char* path, const char* temporaryPath, const unsigned char* bytes,
                     std::size_t length);

// Appends line to the text file at path (created when missing), all of it or nothing: a
// write that comes up short is cut back to the file's earlier length. A file left ending
// inside a line gets CR LF first, so the new line starts on a line of its own. 0 on
// success, *before and *after then giving the file's length around the line; else the
// errno of the step that failed.
int AppendWholeLine(const char* path, const char* line, std::size_t length, off_t* before,
                    off_t* after);

// Takes back what an AppendWholeLine added, cutting the file to before, unless the file no
// longer ends where that append left it (someone appended since).
void CutAppendBack(const char* path, off_t before, off_t after);
