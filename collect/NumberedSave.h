// Putting a finished download in place under a numbered name: the first free one from the
// next new number on, never over a file, not even one another program makes meanwhile.
#pragma once

// New numbers start after highest (-1: at 0).
void ContinueNumbersAfter(int highest);

// Moves the finished file at temporaryPath (in the working directory) to the first name
// SavedFileName gives for url, from the next new number on, that no file holds. 1 when
// moved: *number and savedName (PathBufferSize bytes) say where, and new numbers go on
// after it. 0 when it cannot be moved; the temporary file is then removed.
int StoreDownload(const char* temporaryPath, const char* url, int* number, char* savedName);

enum FreshNameMove { MovedToFreshName, FreshNameTaken, FreshNameMoveFailed };

// Renames from to to unless something is at to, as one step (renameat2 with
// RENAME_NOREPLACE); LinkToFreshName where the file system refuses that flag.
FreshNameMove MoveToFreshName(const char* from, const char* to);

// link(2), which never replaces either, then unlink(2) of from.
FreshNameMove LinkToFreshName(const char* from, const char* to);
