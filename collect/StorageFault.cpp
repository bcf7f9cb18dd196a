// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/StorageFault.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "collect/SavedNames.h"
#include "collect/WholeFileWrite.h"

bool IsStorageFault(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case EPERM:
    case ENOENT:
    case EIO:
        return true;
    default:
        return false;
    }
}

// strerrordesc_np gives the C locale's text whatever locale the program runs in.
const char* ErrorDescription(int error)
{
    const char* description = strerrordesc_np(error);
    return description ? description : "Unknown error";
}

std::string StorageFaultText(int error)
{
    return std::string("保存先のディレクトリ（") + WorkingDirectory + "）に書き込めないため、探索を停止しました（" +
           ErrorDescription(error) + "）。";
}

int ProbeWorkingDirectory()
{
    char name[64];
    char path[PathBufferSize];
    std::snprintf(name, sizeof name, ".tunehound-%ld.probe", static_cast<long>(getpid()));
    SavedFilePath(name, path);
    NewFile probe(path);
    const char byte = 0;
    if (!probe.Write(&byte, 1) || !probe.Finish())
        return probe.Error();
    return 0;
}
