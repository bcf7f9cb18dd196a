// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli run with arguments in the current directory and environment, its
// standard output and error read through pipes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& arguments);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // Reads output until it holds text or timeout passes.
    bool WaitForOutput(const std::string& text, std::chrono::seconds timeout);

    void Interrupt();   // SIGINT, as Ctrl+C sends
    void Signal(int number);
    void Kill();        // SIGKILL: the process ends wherever it is

    // Waits for the process to end, with all its output read; its exit status, or 128 +
    // the signal that ended it.
    int Finish();

    const std::string& Output() const { return output_; }
    std::vector<std::string> Lines() const;
    // A search's lines without the summary line that ends them; empty when none ends them.
    std::vector<std::string> SearchLines() const;
    // The last of SearchLines, the final status; "" when none.
    std::string FinalStatus() const;
    const std::string& Errors() const { return errors_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string output_;
    std::string errors_;
};
