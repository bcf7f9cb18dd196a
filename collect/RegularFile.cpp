// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

RegularFile::RegularFile(const char* path)
{
    struct stat status = {};
    if (stat(path, &status) != 0) {
        missing_ = errno == ENOENT;
        return;
    }
    if (!S_ISREG(status.st_mode))
        return;
    file_ = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file_ >= 0 && (fstat(file_, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(file_);
        file_ = -1;
        return;
    }
    size_ = static_cast<std::size_t>(status.st_size);
}

RegularFile::~RegularFile()
{
    if (file_ >= 0)
        close(file_);
}

long RegularFile::ReadSome(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = read(file_, buffer, size);
        if (got >= 0 || errno != EINTR)
            return static_cast<long>(got);
    }
}
