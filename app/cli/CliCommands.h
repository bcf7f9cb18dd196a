// SPDX-License-Identifier: GPL-3.0-or-later
// The console front end's subcommands; each gets the arguments after its own name.
#pragma once

int RunSearchCommand(int argc, char** argv);
int RunPlayCommand(int argc, char** argv);
int RunRenderCommand(int argc, char** argv);
