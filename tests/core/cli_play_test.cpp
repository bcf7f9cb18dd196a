#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/PlaybackSupport.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"

extern char** environ;

namespace {

// tunehound-cli play with arguments, its output read through a pipe.
class PlayCommand {
public:
    explicit PlayCommand(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all = {TUNEHOUND_CLI, "play"};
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
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }

    ~PlayCommand()
    {
        close(out_);
        close(err_);
    }

    bool Started() const { return pid_ > 0; }

    // Reads output until it holds text or timeout passes.
    bool WaitForOutput(const std::string& text, std::chrono::seconds timeout)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (output_.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            ssize_t count = read(out_, buffer, sizeof buffer);
            if (count > 0)
                output_.append(buffer, static_cast<std::size_t>(count));
            else
                usleep(10000);
        }
        return output_.find(text) != std::string::npos;
    }

    void Interrupt() { kill(pid_, SIGINT); }

    // Waits for the exit and returns its status, with all output read.
    int ExitCode()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        fcntl(out_, F_SETFL, 0);
        char buffer[4096];
        ssize_t count;
        while ((count = read(out_, buffer, sizeof buffer)) > 0)
            output_.append(buffer, static_cast<std::size_t>(count));
        while ((count = read(err_, buffer, sizeof buffer)) > 0)
            errors_.append(buffer, static_cast<std::size_t>(count));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& Output() const { return output_; }
    const std::string& Errors() const { return errors_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string output_;
    std::string errors_;
};

// Each test plays in a fresh working directory, logging to midi.log there.
class CliPlay : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.Entered());
        UseLogOutput(log);
    }

    // Saves a format-0 song of one note under name.
    void SaveShortSong(const char* name)
    {
        const SmfBytes track = {
            0x00, 0x90, 0x3C, 0x64,   // note-on
            0x00, 0xFF, 0x2F, 0x00,   // end of track
        };
        WriteFileBytes(directory.File(name), SmfFile(0, 480, {track}));
    }

    TempDirectory directory;
    std::string log = directory.File("midi.log");
};

}  // namespace

TEST_F(CliPlay, BadArgumentsShowTheUsage)
{
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{}, {"--loop"}, {"--bogus", "a.mid"}, {"a.mid", "--loop"}}) {
        PlayCommand command(arguments);
        ASSERT_TRUE(command.Started());
        EXPECT_EQ(command.ExitCode(), 2);
        EXPECT_NE(command.Errors().find("usage: tunehound-cli play [--loop] FILE..."), std::string::npos);
    }
}

TEST_F(CliPlay, PlaysEachNamedFileOnceInTurn)
{
    SaveShortSong("0000_a.mid");
    SaveShortSong("0001_b.mid");
    PlayCommand command({"0001_b.mid", "0000_a.mid"});
    ASSERT_TRUE(command.Started());
    EXPECT_EQ(command.ExitCode(), 0);
    EXPECT_EQ(command.Output(),
              "play-status: 0001_b.midを演奏中です。\n"
              "play-status: 0000_a.midを演奏中です。\n");
    std::vector<std::string> operations = LoggedOperations(log);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "short 90 3c 64"), 2);
}

TEST_F(CliPlay, MissingFileShowsItsMessagesAndTheNextPlays)
{
    SaveShortSong("0001_b.mid");
    PlayCommand command({"0000_missing.mid", "0001_b.mid"});
    ASSERT_TRUE(command.Started());
    EXPECT_EQ(command.ExitCode(), 0);
    EXPECT_EQ(command.Output().find("play-status: 0000_missing.midを演奏中です。\nmessage: "), 0u)
        << command.Output();
    EXPECT_NE(command.Output().find("play-status: 0001_b.midを演奏中です。\n"), std::string::npos);
}

TEST_F(CliPlay, InterruptStopsLikeThePlayButton)
{
    SaveShortSong("0000_a.mid");
    PlayCommand command({"--loop", "0000_a.mid"});
    ASSERT_TRUE(command.Started());
    ASSERT_TRUE(command.WaitForOutput("play-status: 0000_a.midを演奏中です。\n"
                                      "play-status: 0000_a.midを演奏中です。\n",
                                      std::chrono::seconds(20)));
    command.Interrupt();
    EXPECT_EQ(command.ExitCode(), 0);
    std::string ending = "play-status: 演奏を停止しました。\n";
    ASSERT_GE(command.Output().size(), ending.size());
    EXPECT_EQ(command.Output().substr(command.Output().size() - ending.size()), ending);
    EXPECT_EQ(LoggedOperations(log).back(), "close");
}
