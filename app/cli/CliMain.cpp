// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli: the Tunehound engine for terminals and scripts.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/CollectionFolder.h"
#include "app/Lifecycle.h"
#include "app/cli/CliArguments.h"
#include "app/cli/CliCommands.h"
#include "app/settings/SoundSettingsFile.h"

namespace {

const char usageText[] =
    "usage: tunehound-cli [-C DIR] search [OPTION...] URL...\n"
    "       tunehound-cli [-C DIR] play [--loop] FILE...\n"
    "       tunehound-cli [-C DIR] render FILE.mid OUT.wav\n"
    "       tunehound-cli -h | --help | --version\n"
    "\n"
    "search  crawls the web from the URLs, saving every MIDI file found into the\n"
    "        current directory and cataloguing it in DownloadList.txt\n"
    "play    plays MIDI files one after another\n"
    "render  renders a MIDI file through the synth into a WAV file, no sound device\n"
    "        needed\n"
    "tunehound-cli COMMAND --help tells each command's options.\n"
    "\n"
    "  -C, --directory=DIR  keeps the collection in DIR, made when missing: the command\n"
    "                       runs there, so FILE and OUT.wav are taken relative to it;\n"
    "                       each DIR given again is taken relative to the one before\n"
    "  -h, --help           prints this help and ends\n"
    "      --version        prints the version and ends\n";

enum ProgramOption { Directory, Version };
const std::vector<CliOption> programOptions = {
    {"directory", 'C', "DIR"},
    {"version", 0, nullptr},
};

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
};

const Command commands[] = {
    {"search", RunSearchCommand},
    {"play", RunPlayCommand},
    {"render", RunRenderCommand},
};

const Command* FindCommand(const char* name)
{
    for (const Command& command : commands)
        if (std::strcmp(name, command.name) == 0)
            return &command;
    return nullptr;
}

// Each folder is taken relative to the one before it, as with make -C.
bool EnterFolders(const CliArguments& arguments)
{
    for (const CliArguments::Given& given : arguments.given) {
        std::string message;
        if (given.option == Directory && !EnterCollectionFolder(given.value, &message)) {
            std::fprintf(stderr, "tunehound-cli: %s\n", message.c_str());
            return false;
        }
    }
    return true;
}

bool AsksForVersion(const CliArguments& arguments)
{
    for (const CliArguments::Given& given : arguments.given)
        if (given.option == Version)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    CliArguments arguments = ReadCliArguments(argc, argv, programOptions, true);
    const int end = HelpOrUsageError(arguments, usageText);
    if (end >= 0)
        return end;
    if (AsksForVersion(arguments)) {
        std::puts("Tunehound Ver " TUNEHOUND_VERSION);
        return 0;
    }
    if (arguments.OperandCount() == 0)
        return UsageError("no command given", usageText);
    const Command* command = FindCommand(arguments.operands[0]);
    if (!command)
        return UsageError(std::string("unknown command: ") + arguments.operands[0], usageText);
    if (!EnterFolders(arguments))
        return 1;
    LoadKeptSoundSettings();
    return command->run(arguments.OperandCount(), arguments.operands.data());
}
