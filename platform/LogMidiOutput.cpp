// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LogMidiOutput.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>

namespace {

// Lines: milliseconds since the open with three decimals, a space, the operation.
class LogMidiOutput final : public MidiOut {
public:
    explicit LogMidiOutput(std::FILE* file)
        : file_(file), opened_(std::chrono::steady_clock::now())
    {
        WriteLine("open");
    }

    ~LogMidiOutput() override
    {
        if (file_)
            std::fclose(file_);
    }

    int SendShort(std::uint32_t word) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "short %02x %02x %02x", static_cast<unsigned>(word & 0xFF),
                      static_cast<unsigned>(word >> 8 & 0xFF), static_cast<unsigned>(word >> 16 & 0xFF));
        return WriteLine(text);
    }

    int SendLong(const unsigned char* bytes, int length) override
    {
        std::string text = "long";
        for (int i = 0; i < length; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned>(bytes[i]));
            text += hex;
        }
        return WriteLine(text.c_str());
    }

    int Reset() override { return WriteLine("reset"); }

    int Close() override
    {
        int written = WriteLine("close");
        int closed = file_ && std::fclose(file_) == 0;
        file_ = nullptr;
        return written && closed;
    }

private:
    int WriteLine(const char* operation)
    {
        if (!file_)
            return 0;
        std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - opened_;
        std::fprintf(file_, "%.3f %s\n", elapsed.count(), operation);
        return std::fflush(file_) == 0 && !std::ferror(file_);
    }

    std::FILE* file_;
    std::chrono::steady_clock::time_point opened_;
};

// Opens path, truncating it at its first successful open in this process.
std::FILE* OpenForThisRun(const std::string& path)
{
    static std::mutex lock;
    static std::set<std::string> opened;
    std::lock_guard<std::mutex> guard(lock);
    bool openedBefore = opened.count(path) != 0;
    std::FILE* file = std::fopen(path.c_str(), openedBefore ? "a" : "w");
    if (file)
        opened.insert(path);
    return file;
}

}  // namespace

int LogDeviceExists(const std::string& path)
{
    return !path.empty();
}

std::unique_ptr<MidiOut> OpenLogMidiOutput(const std::string& path)
{
    std::FILE* file = OpenForThisRun(path);
    if (!file) {
        ReportMidiOutFailure("LogMidiOutput::Open: cannot open " + path + " for writing",
                             "ファイル「" + path + "」に書き込めません");
        return nullptr;
    }
    return std::make_unique<LogMidiOutput>(file);
}
