// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl-C and the other requests to end, for the console commands: SIGINT, SIGTERM (kill,
// timeout, systemd) and SIGHUP (the terminal gone) are blocked in every thread and taken by
// the command's own thread, so what one does runs as ordinary code, never inside a signal
// handler.
#pragma once

// Blocks the three; call before any thread starts, so every thread inherits the mask.
void BlockInterrupts();

// Waits up to milliseconds for one of the three; the signal's number, or 0 when none came.
int TakeInterrupt(int milliseconds);

// Ends the process at once, as a second interrupt asks: status 128 + signal.
[[noreturn]] void EndAtInterrupt(int signal);
