// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh directory for one test, made the current directory while the object lives;
// removed with its contents afterwards. Also reads and writes whole files.
#pragma once

#include <string>
#include <vector>

class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    // Whether the directory was made and became the current directory.
    bool Entered() const { return entered_; }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
    bool entered_ = false;
};

// The names in a directory, without . and .., sorted; none when it cannot be read.
std::vector<std::string> DirectoryEntries(const std::string& path);

// The whole content of a file, or an empty text when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Replaces the file's content with bytes.
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
void WriteFileText(const std::string& path, const std::string& bytes);
