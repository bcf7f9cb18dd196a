// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/WholeFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

std::atomic<FileWriteCall> FileWrite{write};

namespace {

// A write that takes nothing sets no errno: it counts as a full disk.
bool WriteAll(int file, const void* data, std::size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    const FileWriteCall call = FileWrite.load();
    while (length > 0) {
        const ssize_t written = call(file, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = ENOSPC;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool EndsInsideALine(int file, off_t size)
{
    char last = '\n';
    return size > 0 && pread(file, &last, 1, size - 1) == 1 && last != '\n';
}

}  // namespace

void TemporaryFileName(const char* stem, char* destination, std::size_t size)
{
    std::snprintf(destination, size, "%s-%ld.part", stem, static_cast<long>(getpid()));
}

NewFile::NewFile(const char* path) : path_(path)
{
    unlink(path);
    file_ = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file_ < 0)
        error_ = errno;
}

NewFile::~NewFile()
{
    if (file_ >= 0)
        close(file_);
    unlink(path_);
}

bool NewFile::Write(const void* bytes, std::size_t length)
{
    if (error_ == 0 && !WriteAll(file_, bytes, length))
        error_ = errno;
    return error_ == 0;
}

bool NewFile::Finish()
{
    if (file_ < 0)
        return false;
    if (close(file_) != 0 && error_ == 0)
        error_ = errno;
    file_ = -1;
    return error_ == 0;
}

int ReplaceFileWhole(const char* path, const char* temporaryPath, const unsigned char* bytes,
                     std::size_t length)
{
    NewFile file(temporaryPath);
    if (!file.Write(bytes, length) || !file.Finish())
        return file.Error();
    return std::rename(temporaryPath, path) == 0 ? 0 : errno;
}

int AppendWholeLine(const char* path, const char* line, std::size_t length, off_t* before,
                    off_t* after)
{
    const int file = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0)
        return errno;
    struct stat status = {};
    int error = fstat(file, &status) == 0 ? 0 : errno;
    if (error == 0) {
        *before = status.st_size;
        const bool separate = EndsInsideALine(file, *before);
        if ((separate && !WriteAll(file, "\r\n", 2)) || !WriteAll(file, line, length)) {
            error = errno;
            // Should the cut-back fail too, the next append still starts on a line of its own.
            if (ftruncate(file, *before) != 0) {
            }
        }
        *after = *before + (separate ? 2 : 0) + static_cast<off_t>(length);
    }
    if (close(file) != 0 && error == 0)
        error = errno;
    return error;
}

void CutAppendBack(const char* path, off_t before, off_t after)
{
    struct stat status = {};
    if (stat(path, &status) == 0 && status.st_size == after && truncate(path, before) != 0) {
        // A line that stays without its file is passed over when the catalogue is read.
    }
}
