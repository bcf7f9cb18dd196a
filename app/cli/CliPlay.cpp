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
#include "playback/MidiPlayer.h"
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
    std::vector<std::string> names;   // paths as given: absolute, or from the working directory
    bool loop = false;
};

// The console's play thread: the named files in turn, wrapping round only with --loop.
// Sets *ended when playback ended for want of an output or of a playable file.
void PlayNamedFiles(const PlayRequest& request, bool* ended)
{
    std::size_t index = 0;
    int unplayableInARow = 0;
    const int roundSize = static_cast<int>(request.names.size());
    while (g_playing == 1) {
        ShowNowPlaying(request.names[index].c_str());
        if (!PlaybackGoesOn(PlayFileAt(request.names[index].c_str()), roundSize, &unplayableInARow)) {
            *ended = true;
            break;
        }
        if (++index == request.names.size()) {
            if (!request.loop)
                break;
            index = 0;
        }
    }
    g_playThreadRunning = 0;
}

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
    request.names.assign(arguments.operands.begin(), arguments.operands.end() - 1);
    BlockInterrupts();

    ConsoleWindow window;
    SetWindow(&window);
    StartUpProgram();
    g_playing = 1;
    g_playThreadRunning = 1;
    bool ended = false;
    std::thread player(PlayNamedFiles, std::cref(request), &ended);
    WaitForEndOrInterrupt();
    player.join();
    EndWorkers();
    ShutdownCleanup();
    SetWindow(nullptr);
    return ended ? 1 : 0;
}
