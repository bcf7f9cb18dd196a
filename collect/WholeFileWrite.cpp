#include "collect/WholeFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool WriteAll(int file, const void* data, std::size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t written = write(file, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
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
    failed_ = file_ < 0;
}

NewFile::~NewFile()
{
    if (file_ >= 0)
        close(file_);
    unlink(path_);
}

bool NewFile::Write(const void* bytes, std::size_t length)
{
    failed_ = failed_ || !WriteAll(file_, bytes, length);
    return !failed_;
}

bool NewFile::Finish()
{
    if (file_ < 0)
        return false;
    const bool closed = close(file_) == 0;
    file_ = -1;
    return closed && !failed_;
}

int ReplaceFileWhole(const char* path, const char* temporaryPath, const unsigned char* bytes,
                     std::size_t length)
{
    NewFile file(temporaryPath);
    return file.Write(bytes, length) && file.Finish() && std::rename(temporaryPath, path) == 0 ? 1 : 0;
}

int AppendWholeLine(const char* path, const char* line, std::size_t length)
{
    const int file = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0)
        return 0;
    struct stat status = {};
    bool appended = fstat(file, &status) == 0;
    if (appended) {
        const off_t before = status.st_size;
        appended = (!EndsInsideALine(file, before) || WriteAll(file, "\r\n", 2)) &&
                   WriteAll(file, line, length);
        // Should the cut-back fail too, the next append still starts on a line of its own.
        if (!appended && ftruncate(file, before) != 0) {
        }
    }
    const bool closed = close(file) == 0;
    return appended && closed ? 1 : 0;
}
