// SPDX-License-Identifier: GPL-3.0-or-later
// A WAV file of interleaved 16-bit stereo samples, written in one pass under a temporary
// name in its directory and renamed over its path only once complete.
#pragma once

#include <cstdio>
#include <string>

class WavFile {
public:
    WavFile() = default;
    ~WavFile();   // removes a file that was not finished
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Each returns false, with Error() saying why, when the file cannot be written.
    bool Create(const std::string& path, int sampleRate);
    bool Write(const short* samples, int frames);
    bool Finish();   // fills in the sizes and puts the file in place

    const std::string& Error() const { return error_; }

    // The most frames the format's 32-bit sizes can describe.
    static constexpr long long MostFrames = (0xFFFFFFFFLL - 36) / 4;

private:
    bool Fail(const char* what);

    std::string path_;
    std::string temporaryPath_;
    std::FILE* file_ = nullptr;
    long long frames_ = 0;
    int sampleRate_ = 0;
    std::string error_;
};
