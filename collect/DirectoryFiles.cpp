// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/DirectoryFiles.h"

#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <utility>

namespace {

// Offsets into the names are 32 bits wide.
constexpr std::size_t MostNameBytes = std::numeric_limits<std::uint32_t>::max() - 512;

}  // namespace

DirectoryFiles::DirectoryFiles(const char* path) : directory_(opendir(path))
{
    if (!directory_)
        return;
    std::vector<std::pair<std::uint32_t, bool>> listed;
    listedAll_ = true;
    while (const dirent* entry = readdir(directory_)) {
        if (names_.size() > MostNameBytes) {
            listedAll_ = false;
            break;
        }
        const bool typed = entry->d_type == DT_REG;
        if (!typed && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        listed.emplace_back(static_cast<std::uint32_t>(names_.size()), typed);
        names_.append(entry->d_name, std::strlen(entry->d_name) + 1);
    }
    std::size_t size = 16;
    while (size < 2 * listed.size())
        size *= 2;
    slots_.assign(size, Slot{0, 0, false});
    for (const auto& [start, typed] : listed)
        Insert(start, typed);
}

DirectoryFiles::~DirectoryFiles()
{
    if (directory_)
        closedir(directory_);
}

std::uint32_t DirectoryFiles::Hash(const char* name)
{
    std::uint32_t hash = 2166136261u;
    for (; *name; ++name)
        hash = (hash ^ static_cast<unsigned char>(*name)) * 16777619u;
    return hash;
}

void DirectoryFiles::Insert(std::uint32_t start, bool typed)
{
    const std::uint32_t hash = Hash(names_.c_str() + start);
    std::size_t slot = hash & (slots_.size() - 1);
    while (slots_[slot].start != 0)
        slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = {hash, start + 1, typed};
}

bool DirectoryFiles::HoldsRegularFile(const char* name) const
{
    if (!directory_)
        return false;
    const std::uint32_t hash = Hash(name);
    for (std::size_t slot = hash & (slots_.size() - 1); slots_[slot].start != 0;
         slot = (slot + 1) & (slots_.size() - 1)) {
        const Slot& entry = slots_[slot];
        if (entry.hash == hash && std::strcmp(names_.c_str() + entry.start - 1, name) == 0)
            return entry.typed || IsRegularFile(name);
    }
    return !listedAll_ && IsRegularFile(name);
}

bool DirectoryFiles::IsRegularFile(const char* name) const
{
    struct stat status = {};
    return fstatat(dirfd(directory_), name, &status, 0) == 0 && S_ISREG(status.st_mode);
}
