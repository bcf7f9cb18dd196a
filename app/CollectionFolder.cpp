// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CollectionFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "collect/SavedNames.h"
#include "collect/StorageFault.h"

namespace {

constexpr size_t LongestFolderPath = sizeof WorkingDirectory - 1;

// Adds one component to an absolute path: "." and empty ones add nothing, ".." takes the
// last one back (the root stays the root).
void AppendComponent(std::string* path, const std::string& component)
{
    if (component.empty() || component == ".")
        return;
    if (component == "..") {
        const size_t slash = path->rfind('/');
        path->erase(slash == 0 ? 1 : slash);
        return;
    }
    if (path->back() != '/')
        *path += '/';
    *path += component;
}

// The absolute path folder names once made: the real path of its longest part that exists,
// symbolic links resolved, then the rest as written. Empty when the current directory
// cannot be read.
std::string AbsoluteFolderPath(const std::string& folder)
{
    char real[PATH_MAX];
    if (folder[0] == '/')
        std::strcpy(real, "/");
    else if (getcwd(real, sizeof real) == nullptr)
        return std::string();
    std::string path = real;
    bool existing = true;
    size_t start = 0;
    while (start <= folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        const std::string component = folder.substr(start, end - start);
        start = end + 1;
        if (existing && !component.empty()) {
            const std::string candidate = path + (path.back() == '/' ? "" : "/") + component;
            existing = candidate.size() < sizeof real && realpath(candidate.c_str(), real) != nullptr;
            if (existing) {
                path = real;
                continue;
            }
        }
        AppendComponent(&path, component);
    }
    return path;
}

std::string FolderText(const std::string& path, const char* what, int error)
{
    return "保存先のディレクトリ（" + path + "）" + what + "（" + ErrorDescription(error) + "）。";
}

// mkdir -p over an absolute path without "." or "..".
bool MakeFolders(const std::string& path, std::string* message)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            *message = FolderText(part, "を作成できません", errno);
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

}  // namespace

bool EnterCollectionFolder(const std::string& folder, std::string* message)
{
    if (folder.empty()) {
        *message = "保存先のディレクトリが指定されていません。";
        return false;
    }
    const std::string path = AbsoluteFolderPath(folder);
    if (path.empty()) {
        *message = FolderText(folder, "の場所を決められません", errno);
        return false;
    }
    if (path.size() > LongestFolderPath) {
        *message = "保存先のディレクトリ（" + path + "）のパスが255バイトより長いため使えません。";
        return false;
    }
    if (!MakeFolders(path, message))
        return false;
    if (chdir(path.c_str()) != 0) {
        *message = FolderText(path, "に移れません", errno);
        return false;
    }
    return true;
}
