// SPDX-License-Identifier: GPL-3.0-or-later
// Plays MIDI files one after another through the chosen MIDI output as the player does,
// and prints for each its song's time 0 on the timer clock (microseconds of the monotonic
// clock), from which bench/sound_timing.sh knows when every note is due.
// Usage: sound_timing_player FILE.mid...
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

#include "playback/MidiPlayer.h"
#include "playback/MidiSong.h"
#include "playback/PlayLoop.h"
#include "platform/MidiOut.h"

int main(int argc, char** argv)
{
    g_playing = 1;
    for (int index = 1; index < argc; ++index) {
        g_songPlaying = 1;
        MidiFileBytes file = ReadMidiFile(argv[index]);
        if (!OpenMidiOut()) {
            std::fprintf(stderr, "sound_timing_player: no MIDI output: %s\n", MidiOutFailure().c_str());
            return 1;
        }
        SendGmSystemOn();
        std::unique_ptr<CMidiSong> song = LoadSongToPlay(std::move(file));
        if (!song) {
            std::fprintf(stderr, "sound_timing_player: %s has nothing to play\n", argv[index]);
            return 1;
        }
        CMidiPlayer player(song.release());
        std::printf("%s %lld\n", argv[index], player.startTime);
        std::fflush(stdout);
        while (g_songPlaying == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SendGmSystemOn();
        CloseMidiOut();
    }
    return 0;
}
