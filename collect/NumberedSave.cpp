// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/NumberedSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "collect/CatalogueLine.h"
#include "collect/SavedNames.h"
#include "collect/WholeFileWrite.h"
#include "textutil/ShowError.h"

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

// A name something holds already is passed over before its line is written; one taken
// between the look and the move costs a line written and cut back.
SongSave KeepSong(const char* temporaryPath, const char* url, const char* title, int* number)
{
    SongSave kept = {SongSave::NotSaved, 0};
    for (int candidate = nextNumber.load(); candidate <= MostEntryNumber; ++candidate) {
        char name[PathBufferSize];
        char path[PathBufferSize];
        SavedFileName(candidate, url, name);
        SavedFilePath(name, path);
        struct stat existing = {};
        if (lstat(path, &existing) == 0)
            continue;
        off_t before = 0;
        off_t after = 0;
        const int unlisted = AppendDownloadList(candidate, title, url, &before, &after);
        if (unlisted != 0) {
            kept = {SongSave::StorageFailed, unlisted};
            break;
        }
        const FreshNameMove moved = MoveToFreshName(temporaryPath, path);
        if (moved == MovedToFreshName) {
            *number = candidate;
            nextNumber.store(candidate + 1);
            return {SongSave::Saved, 0};
        }
        const int moveError = errno;
        CutAppendBack(CatalogueFileName, before, after);
        if (moved == FreshNameMoveFailed) {
            kept = {IsStorageFault(moveError) ? SongSave::StorageFailed : SongSave::NotSaved, moveError};
            break;
        }
    }
    unlink(temporaryPath);
    if (kept.result == SongSave::NotSaved)
        ShowError(103);
    return kept;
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
