// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/LeftoverFiles.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "collect/SavedNames.h"

namespace {

constexpr int MostDigits = 9;

// The decimal digits at *text, one to MostDigits of them, into *value; text moves past them.
bool TakeDigits(const char** text, long* value)
{
    const char* at = *text;
    *value = 0;
    for (; *at >= '0' && *at <= '9' && at - *text < MostDigits; ++at)
        *value = *value * 10 + (*at - '0');
    const bool taken = at > *text && !(*at >= '0' && *at <= '9');
    *text = at;
    return taken;
}

}  // namespace

long LeftoverFileOwner(const char* name)
{
    const char prefix[] = ".tunehound-";
    if (std::strncmp(name, prefix, sizeof prefix - 1) != 0)
        return 0;
    const char* rest = name + sizeof prefix - 1;
    const bool searchFile = std::strncmp(rest, "search-", 7) == 0;
    if (searchFile)
        rest += 7;
    long pid = 0;
    long slot = 0;
    if (!TakeDigits(&rest, &pid) || pid == 0)
        return 0;
    if (!searchFile && std::strcmp(rest, ".probe") == 0)
        return pid;
    if (!searchFile && *rest == '-') {
        ++rest;
        if (!TakeDigits(&rest, &slot))
            return 0;
    }
    return std::strcmp(rest, ".part") == 0 ? pid : 0;
}

void RemoveLeftoverFiles()
{
    const char* directoryPath = WorkingDirectory[0] ? WorkingDirectory : ".";
    DIR* directory = opendir(directoryPath);
    if (!directory)
        return;
    while (const dirent* entry = readdir(directory)) {
        const long owner = LeftoverFileOwner(entry->d_name);
        if (owner == 0 || kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH)
            continue;
        char path[PathBufferSize];
        SavedFilePath(entry->d_name, path);
        unlink(path);
    }
    closedir(directory);
}
