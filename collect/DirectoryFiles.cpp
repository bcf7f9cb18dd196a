#include "collect/DirectoryFiles.h"

#include <sys/stat.h>

#include <cstring>
#include <utility>

DirectoryFiles::DirectoryFiles(const char* path) : directory_(opendir(path))
{
    if (!directory_)
        return;
    std::vector<std::pair<std::uint32_t, bool>> listed;
    while (const dirent* entry = readdir(directory_)) {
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
    if (slots_.empty())
        return false;
    const std::uint32_t hash = Hash(name);
    for (std::size_t slot = hash & (slots_.size() - 1); slots_[slot].start != 0;
         slot = (slot + 1) & (slots_.size() - 1)) {
        const Slot& entry = slots_[slot];
        if (entry.hash != hash || std::strcmp(names_.c_str() + entry.start - 1, name) != 0)
            continue;
        struct stat status = {};
        return entry.typed ||
               (fstatat(dirfd(directory_), name, &status, 0) == 0 && S_ISREG(status.st_mode));
    }
    return false;
}
