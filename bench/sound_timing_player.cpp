// SPDX-License-Identifier: GPL-3.0-or-later
// Plays MIDI files one after another through the chosen MIDI output as the player does,
// and prints for each its song's time 0 on the timer clock (microseconds of the monotonic
// clock), from which bench/sound_timing.sh knows when every note is due. With --pause-at
// SECONDS, pauses each song that far into it and prints "pause" and the pause's time on
// the same clock, then ends the song a second later.
// Usage: sound_timing_player [--pause-at SECONDS] FILE.mid...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "playback/MidiOutput.h"
#include "playback/MidiPlayer.h"
#include "playback/MidiSong.h"
#include "playback/PlayLoop.h"
#include "platform/MidiOut.h"
#include "platform/TimerService.h"

namespace {

// On a thread of its own: the pause, once the song has started and run pauseAt seconds.
std::thread PauseLater(double pauseAt, long long* pausedAt)
{
    return std::thread([pauseAt, pausedAt] {
        CMidiPlayer& player = ThePlayer();
        while (player.Now().length == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const long long due = player.StartTime() + static_cast<long long>(pauseAt * 1e6);
        while (TimerNow() < due)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        *pausedAt = TimerNow();
        player.Pause();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        player.End();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    double pauseAt = -1;
    if (argc > 2 && std::strcmp(argv[1], "--pause-at") == 0) {
        pauseAt = std::atof(argv[2]);
        first = 3;
    }
    g_playing = 1;
    for (int index = first; index < argc; ++index) {
        MidiFileBytes file = ReadMidiFile(argv[index]);
        if (!ReadyMidiOut()) {
            std::fprintf(stderr, "sound_timing_player: no MIDI output: %s\n", MidiOutFailure().c_str());
            return 1;
        }
        SendGmSystemOn();
        std::unique_ptr<CMidiSong> song = LoadSongToPlay(std::move(file));
        if (!song) {
            std::fprintf(stderr, "sound_timing_player: %s has nothing to play\n", argv[index]);
            return 1;
        }
        long long pausedAt = 0;
        std::thread pauser;
        if (pauseAt >= 0)
            pauser = PauseLater(pauseAt, &pausedAt);
        ThePlayer().Play(std::move(song));
        if (pauser.joinable())
            pauser.join();
        std::printf("%s %lld\n", argv[index], ThePlayer().StartTime());
        if (pauseAt >= 0)
            std::printf("pause %lld\n", pausedAt);
        std::fflush(stdout);
        SendGmSystemOn();
    }
    CloseMidiOut();
    return 0;
}
