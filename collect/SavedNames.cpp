// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/SavedNames.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "textutil/TextScan.h"
#include "textutil/UrlParts.h"

char WorkingDirectory[256];

void CaptureWorkingDirectory()
{
    if (getcwd(WorkingDirectory, sizeof WorkingDirectory) == nullptr)
        WorkingDirectory[0] = 0;
}

void SavedFileName(int number, const char* url, char* destination)
{
    char digits[TextBufferSize];
    char component[TextBufferSize];
    PadNumber(number, digits, 4);
    const char* fragment = std::strchr(url, '#');
    LastPathComponent(fragment ? fragment + 1 : url, component);
    std::snprintf(destination, PathBufferSize, "%s_%s", digits, component);
}

void SavedFilePath(const char* name, char* destination)
{
    const size_t length = std::strlen(WorkingDirectory);
    const char* separator = length == 0 || WorkingDirectory[length - 1] == '/' ? "" : "/";
    std::snprintf(destination, PathBufferSize, "%s%s%s", WorkingDirectory, separator, name);
}
