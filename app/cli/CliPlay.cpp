// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli play: plays files one after another as the play thread does; the first
// Ctrl-C stops playback as the Play button does, a second one ends the process.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/Commands.h"
#include "app/Lifecycle.h"
#include "app/cli/CliArguments.h"
#include "app/cli/CliCommands.h"
#include "app/cli/ConsoleWindow.h"
#include "app/cli/Interrupts.h"
#include "playback/PlayLoop.h"

namespace {

const char usageText[] =
    "usage: tunehound-cli play [--loop] FILE...\n"
    "\n"
    "Plays the MIDI files one after another through the output the window's playback\n"
    "settings (演奏の設定) keep; TUNEHOUND_MIDI_OUT chooses another for the run: synth,\n"
    "alsa[:CLIENT:PORT] or log:PATH. The first Ctrl-C stops playback.\n"
    "\n"
    "      --loop  plays them round and round\n"
    "  -h, --help  prints this help and ends\n";

const std::vector<CliOption> playOptions = {{"loop", 0, nullptr}};

struct PlayRequest {
    std::vector<PlayedFile> files;   // paths as given: absolute, or from the working directory
    bool loop = false;
};

constexpr int WaitPollMilliseconds = 100;

// A Ctrl-C stops playback as the Play button does; a second one, while the stop waits for
// the song to end, ends the process (ConsoleWindow::WaitUntil).
void WaitForEndOrInterrupt()
{
    while (g_playThreadRunning == 1)
        if (TakeInterrupt(WaitPollMilliseconds) && g_playing != 0)
            PlayOrStopPlayback();
}

}  // namespace

int RunPlayCommand(int argc, char** argv)
{
    const CliArguments arguments = ReadCliArguments(argc, argv, playOptions, false);
    const int end = HelpOrUsageError(arguments, usageText);
    if (end >= 0)
        return end;
    if (arguments.OperandCount() == 0)
        return UsageError("no FILE given", usageText);
    PlayRequest request;
    request.loop = !arguments.given.empty();
    for (auto operand = arguments.operands.begin(); operand != arguments.operands.end() - 1; ++operand)
        request.files.push_back({*operand, *operand});
    BlockInterrupts();

    ConsoleWindow window;
    SetWindow(&window);
    StartUpProgram();
    g_playing = 1;
    g_playThreadRunning = 1;
    bool ended = false;
    std::thread player([&] { ended = PlayFiles(request.files, request.loop); });
    WaitForEndOrInterrupt();
    player.join();
    EndWorkers();
    ShutdownCleanup();
    SetWindow(nullptr);
    return ended ? 1 : 0;
}
