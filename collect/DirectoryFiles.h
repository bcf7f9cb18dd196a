// SPDX-License-Identifier: GPL-3.0-or-later
// The regular files of one directory, listed once: a hundred thousand look-ups then cost
// less than a hundred thousand calls to stat. The names sit in one block of text behind a
// table of open addressing, so listing and looking up allocate almost nothing per name.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <string>
#include <vector>

class DirectoryFiles {
public:
    explicit DirectoryFiles(const char* path);   // an unreadable directory lists nothing
    ~DirectoryFiles();
    DirectoryFiles(const DirectoryFiles&) = delete;
    DirectoryFiles& operator=(const DirectoryFiles&) = delete;

    // Entries the listing cannot type (links, some file systems), and every name when the
    // directory held too many to list, are asked about with stat.
    bool HoldsRegularFile(const char* name) const;

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t start;   // of the name in names_, plus one; 0 for an empty slot
        bool typed;            // listed as a regular file, not to be asked about
    };

    static std::uint32_t Hash(const char* name);
    void Insert(std::uint32_t start, bool typed);

    bool IsRegularFile(const char* name) const;

    DIR* directory_;
    bool listedAll_ = false;
    std::string names_;        // every listed name with its NUL
    std::vector<Slot> slots_;  // a power of two, at least twice the names
};
