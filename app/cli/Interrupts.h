// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl-C for the console commands. SIGINT is blocked in every thread and taken by the
// command's own thread, so what an interrupt does runs as ordinary code, never inside a
// signal handler.
#pragma once

// Blocks SIGINT; call before any thread starts, so every thread inherits the mask.
void BlockInterrupts();

// Waits up to milliseconds for a Ctrl-C; 1 when one came.
int TakeInterrupt(int milliseconds);
