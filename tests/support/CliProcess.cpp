// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CliProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

extern char** environ;

namespace {

// Appends what descriptor delivers until its end, then closes it.
void ReadToEnd(int& descriptor, std::string& text)
{
    char chunk[4096];
    for (ssize_t got; (got = read(descriptor, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    close(descriptor);
    descriptor = -1;
}

}  // namespace

CliProcess::CliProcess(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {TUNEHOUND_CLI};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    if (posix_spawn(&pid_, TUNEHOUND_CLI, &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

CliProcess::~CliProcess()
{
    if (out_ >= 0)
        close(out_);
    if (err_ >= 0)
        close(err_);
}

bool CliProcess::WaitForOutput(const std::string& text, std::chrono::seconds timeout)
{
    fcntl(out_, F_SETFL, O_NONBLOCK);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output_.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        char buffer[4096];
        ssize_t count = read(out_, buffer, sizeof buffer);
        if (count > 0)
            output_.append(buffer, static_cast<std::size_t>(count));
        else
            usleep(10000);
    }
    fcntl(out_, F_SETFL, 0);
    return output_.find(text) != std::string::npos;
}

void CliProcess::Interrupt()
{
    Signal(SIGINT);
}

void CliProcess::Signal(int number)
{
    if (Started())
        kill(pid_, number);
}

void CliProcess::Kill()
{
    Signal(SIGKILL);
}

int CliProcess::Finish()
{
    if (!Started())
        return -1;
    ReadToEnd(out_, output_);
    ReadToEnd(err_, errors_);
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> CliProcess::Lines() const
{
    std::vector<std::string> lines;
    std::istringstream stream(output_);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> CliProcess::SearchLines() const
{
    std::vector<std::string> lines = Lines();
    if (lines.empty() || lines.back().compare(0, 9, "summary: ") != 0)
        return {};
    lines.pop_back();
    return lines;
}

std::string CliProcess::FinalStatus() const
{
    const std::vector<std::string> lines = SearchLines();
    return lines.empty() ? "" : lines.back();
}
