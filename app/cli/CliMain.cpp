// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli: the Tunehound engine for terminals and scripts.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/CollectionFolder.h"
#include "app/Lifecycle.h"
#include "app/cli/CliCommands.h"
#include "app/settings/SoundSettingsFile.h"

namespace {

const char usageText[] =
    "usage: tunehound-cli [-C DIR] search [--no-check] [--no-robots] [--max-passes N] [--connections N]\n"
    "                                      [--resume] URL...\n"
    "       tunehound-cli [-C DIR] play [--loop] FILE...\n"
    "       tunehound-cli [-C DIR] render FILE.mid OUT.wav\n"
    "       tunehound-cli --help | --version\n"
    "\n"
    "-C DIR, --directory DIR\n"
    "        keeps the collection in DIR, made when missing: the command runs there,\n"
    "        so FILE and OUT.wav are taken relative to it\n"
    "search  crawls from the URLs, saving every MIDI file found into the current\n"
    "        directory and cataloguing it in DownloadList.txt; --resume first takes\n"
    "        back the search saved in .tunehound-search (no URL is then needed);\n"
    "        --connections N (1 to 16) GETs at once, for this run, in place of the\n"
    "        window's 探索の設定 (8 when none is kept)\n"
    "play    plays MIDI files one after another (TUNEHOUND_MIDI_OUT chooses the\n"
    "        output: synth, alsa[:CLIENT:PORT] or log:PATH)\n"
    "render  renders a MIDI file through the synth (TUNEHOUND_SOUNDFONT) into a\n"
    "        16-bit stereo 44.1 kHz WAV file, no sound device needed\n"
    "\n"
    "play and render use the output, SoundFont, audio driver and volume kept by the\n"
    "window's playback settings (演奏の設定); each TUNEHOUND_* variable wins over its\n"
    "setting for the run.\n";

struct Subcommand {
    const char* name;
    int (*run)(int argc, char** argv);
};

const Subcommand subcommands[] = {
    {"search", RunSearchCommand},
    {"play", RunPlayCommand},
    {"render", RunRenderCommand},
};

bool IsFolderOption(const char* argument)
{
    return std::strcmp(argument, "-C") == 0 || std::strcmp(argument, "--directory") == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    // Each folder option is taken relative to the one before it, as with make -C.
    while (argc >= 2 && IsFolderOption(argv[1])) {
        if (argc < 3) {
            std::fputs(usageText, stderr);
            return 2;
        }
        std::string message;
        if (!EnterCollectionFolder(argv[2], &message)) {
            std::fprintf(stderr, "tunehound-cli: %s\n", message.c_str());
            return 1;
        }
        argc -= 2;
        argv += 2;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("Tunehound Ver " TUNEHOUND_VERSION);
        return 0;
    }
    for (const Subcommand& subcommand : subcommands)
        if (argc >= 2 && std::strcmp(argv[1], subcommand.name) == 0) {
            LoadKeptSoundSettings();
            return subcommand.run(argc - 2, argv + 2);
        }
    std::fputs(usageText, stderr);
    return 2;
}
