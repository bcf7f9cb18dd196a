// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/WavFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Channels = 2;
constexpr int BytesPerSample = 2;
constexpr int HeaderSize = 44;

void PutLittleEndian(unsigned char* bytes, unsigned long value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The RIFF header of a PCM file holding dataBytes of samples.
void FillHeader(unsigned char* header, int sampleRate, unsigned long dataBytes)
{
    std::memcpy(header, "RIFF", 4);
    PutLittleEndian(header + 4, 36 + dataBytes, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLittleEndian(header + 16, 16, 4);   // format chunk size
    PutLittleEndian(header + 20, 1, 2);    // PCM
    PutLittleEndian(header + 22, Channels, 2);
    PutLittleEndian(header + 24, static_cast<unsigned long>(sampleRate), 4);
    PutLittleEndian(header + 28, static_cast<unsigned long>(sampleRate) * Channels * BytesPerSample, 4);
    PutLittleEndian(header + 32, Channels * BytesPerSample, 2);
    PutLittleEndian(header + 34, 8 * BytesPerSample, 2);
    std::memcpy(header + 36, "data", 4);
    PutLittleEndian(header + 40, dataBytes, 4);
}

}  // namespace

WavFile::~WavFile()
{
    if (file_) {
        std::fclose(file_);
        unlink(temporaryPath_.c_str());
    }
}

bool WavFile::Fail(const char* what)
{
    error_ = std::string(what) + " " + path_ + ": " + std::strerror(errno);
    return false;
}

bool WavFile::Create(const std::string& path, int sampleRate)
{
    path_ = path;
    sampleRate_ = sampleRate;
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".partial-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    int descriptor = mkstemp(name.data());
    if (descriptor < 0)
        return Fail("cannot create");
    temporaryPath_ = name.data();
    // As an ordinary new file would have, not the temporary file's owner-only mode.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    file_ = fdopen(descriptor, "wb");
    if (!file_) {
        close(descriptor);
        unlink(temporaryPath_.c_str());
        return Fail("cannot create");
    }
    unsigned char header[HeaderSize];
    FillHeader(header, sampleRate_, 0);
    return std::fwrite(header, 1, sizeof header, file_) == sizeof header || Fail("cannot write");
}

bool WavFile::Write(const short* samples, int frames)
{
    unsigned char bytes[4096];
    const int framesPerChunk = static_cast<int>(sizeof bytes) / (Channels * BytesPerSample);
    for (int done = 0; done < frames; done += framesPerChunk) {
        int count = std::min(framesPerChunk, frames - done);
        for (int i = 0; i < count * Channels; ++i)
            PutLittleEndian(bytes + BytesPerSample * i,
                            static_cast<unsigned short>(samples[done * Channels + i]), BytesPerSample);
        size_t size = static_cast<size_t>(count) * Channels * BytesPerSample;
        if (std::fwrite(bytes, 1, size, file_) != size)
            return Fail("cannot write");
    }
    frames_ += frames;
    return true;
}

bool WavFile::Finish()
{
    unsigned char header[HeaderSize];
    FillHeader(header, sampleRate_, static_cast<unsigned long>(frames_ * Channels * BytesPerSample));
    bool written = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, file_) == sizeof header;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed || std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        Fail("cannot write");
        unlink(temporaryPath_.c_str());
        return false;
    }
    return true;
}
