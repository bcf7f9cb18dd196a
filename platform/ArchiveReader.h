// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the members of an archive held in memory, in the order they are stored: ZIP or
// LHA, as the bytes say. Nothing is ever written to disk; the caller gets each member's
// bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct ArchiveEntry {
    // Its stored path: in UTF-8 when nameIsUtf8, else its bytes as stored, perhaps with a
    // "/" where a "\" was (the reader takes "\" for a separator).
    std::string name;
    bool nameIsUtf8;
    bool directory;
};

enum class ArchiveStep { Entry, End, Failed };
enum class MemberData { Read, Unreadable, TooLarge };

class ArchiveReader {
public:
    virtual ~ArchiveReader() = default;
    // The next entry's header; Failed when the archive cannot be read on.
    virtual ArchiveStep Next(ArchiveEntry* entry) = 0;
    // The current entry's bytes, at most limit of them: Unreadable when it is encrypted,
    // damaged or packed by an unknown method, TooLarge past limit.
    virtual MemberData Read(std::size_t limit, std::string* bytes) = 0;
};

// A reader of bytes[0, length), which outlive it.
std::unique_ptr<ArchiveReader> OpenArchive(const unsigned char* bytes, std::size_t length);
