// A fresh directory for one test, made the current directory while the object lives;
// removed with its contents afterwards.
#pragma once

#include <string>

class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
};

// The whole content of a file, or an empty text when it cannot be read.
std::string ReadFileBytes(const std::string& path);
