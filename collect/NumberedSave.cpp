#include "collect/NumberedSave.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "collect/CatalogueLine.h"
#include "collect/SavedNames.h"

namespace {

std::atomic<int> nextNumber{0};

// The outcome of a rename or link call that returned result, errno telling why it failed.
FreshNameMove MoveOutcome(int result)
{
    if (result == 0)
        return MovedToFreshName;
    return errno == EEXIST ? FreshNameTaken : FreshNameMoveFailed;
}

}  // namespace

void ContinueNumbersAfter(int highest)
{
    nextNumber.store(highest + 1);
}

int StoreDownload(const char* temporaryPath, const char* url, int* number, char* savedName)
{
    for (int candidate = nextNumber.load(); candidate <= MostEntryNumber; ++candidate) {
        char path[PathBufferSize];
        SavedFileName(candidate, url, savedName);
        SavedFilePath(savedName, path);
        const FreshNameMove moved = MoveToFreshName(temporaryPath, path);
        if (moved == FreshNameMoveFailed)
            break;
        if (moved == MovedToFreshName) {
            *number = candidate;
            nextNumber.store(candidate + 1);
            return 1;
        }
    }
    unlink(temporaryPath);
    savedName[0] = '\0';
    return 0;
}

FreshNameMove MoveToFreshName(const char* from, const char* to)
{
    const int renamed = renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    if (renamed != 0 && (errno == EINVAL || errno == ENOSYS))
        return LinkToFreshName(from, to);
    return MoveOutcome(renamed);
}

FreshNameMove LinkToFreshName(const char* from, const char* to)
{
    const FreshNameMove linked = MoveOutcome(link(from, to));
    if (linked == MovedToFreshName)
        unlink(from);
    return linked;
}
