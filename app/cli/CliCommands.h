// SPDX-License-Identifier: GPL-3.0-or-later
// The console front end's commands; each gets its own name as argv[0], then its arguments.
#pragma once

int RunSearchCommand(int argc, char** argv);
int RunPlayCommand(int argc, char** argv);
int RunRenderCommand(int argc, char** argv);
