#include <cstdio>

#include "app/cli/CliCommands.h"

int RunPlayCommand(int, char**)
{
    std::fputs("tunehound-cli: not built yet\n", stderr);
    return 2;
}
