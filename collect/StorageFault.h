// SPDX-License-Identifier: GPL-3.0-or-later
// When the working directory cannot take the collection's files: the errors that stop a
// search, the one message that says so, and the check made before a search starts.
#pragma once

#include <string>

// No space, a quota, a read-only file system, no permission, the directory gone, an I/O
// error: ENOSPC, EDQUOT, EROFS, EACCES, EPERM, ENOENT, EIO. Any other error concerns the
// one file.
bool IsStorageFault(int error);

// strerror's text for error in the C locale (English), whatever locale the program runs in,
// as every message that names a system error gives it.
const char* ErrorDescription(int error);

// "保存先のディレクトリ（WorkingDirectory）に書き込めないため、探索を停止しました（the
// error's text in English）。"
std::string StorageFaultText(int error);

// Creates ".tunehound-PID.probe" in the working directory (O_EXCL), writes 1 byte to it
// (an empty file can be made on a full disk), closes it and removes it. 0 when all of
// that worked, else the errno of the step that failed.
int ProbeWorkingDirectory();

// What keeping a song came to. NotSaved: its reason was shown and the search goes on.
// StorageFailed: nothing of it stays, and the search stops with StorageFaultText(error).
struct SongSave {
    enum Result { Saved, NotSaved, StorageFailed };
    Result result;
    int error;
};

// How far the songs of a page or of an archive were read: all of them, or up to a stop, or
// up to one the working directory could not take (storageError, its errno).
struct SongsRead {
    int storageError = 0;
    bool stopped = false;
    bool Whole() const { return storageError == 0 && !stopped; }
};
