// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping a finished download as a song: catalogued and put in place under a numbered
// name, the first free one from the next new number on, never over a file, not even one
// another program makes meanwhile; both or neither.
#pragma once

#include "collect/StorageFault.h"

// New numbers start after highest (-1: at 0).
void ContinueNumbersAfter(int highest);

// Keeps the finished file at temporaryPath (in the working directory) under the first
// name SavedFileName gives for url, from the next new number on, that no file holds: its
// catalogue line first, then the file moved in under that number, the line cut back when
// the move fails. Saved: *number says where, and new numbers go on after it. Otherwise the
// temporary file is removed and nothing of the song stays: StorageFailed when the
// catalogue could not be appended to or the move failed for the directory (IsStorageFault);
// NotSaved, after error 103, when the move failed for the one file.
SongSave KeepSong(const char* temporaryPath, const char* url, const char* title, int* number);

enum FreshNameMove { MovedToFreshName, FreshNameTaken, FreshNameMoveFailed };

// Renames from to to unless something is at to, as one step (renameat2 with
// RENAME_NOREPLACE); LinkToFreshName where the file system refuses that flag.
FreshNameMove MoveToFreshName(const char* from, const char* to);

// link(2), which never replaces either, then unlink(2) of from.
FreshNameMove LinkToFreshName(const char* from, const char* to);
