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

int WriteNewFile(const char* path, const unsigned char* bytes, std::size_t length)
{
    // O_EXCL makes sure the bytes go into a new file of ours, never through a link
    // someone left in its place.
    unlink(path);
    const int file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0)
        return 0;
    const bool written = WriteAll(file, bytes, length);
    const bool closed = close(file) == 0;
    if (written && closed)
        return 1;
    unlink(path);
    return 0;
}

int ReplaceFileWhole(const char* path, const char* temporaryPath, const unsigned char* bytes,
                     std::size_t length)
{
    if (!WriteNewFile(temporaryPath, bytes, length))
        return 0;
    if (std::rename(temporaryPath, path) == 0)
        return 1;
    unlink(temporaryPath);
    return 0;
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
