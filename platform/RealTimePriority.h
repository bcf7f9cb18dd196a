// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time scheduling for the threads whose wake-ups a busy machine must not delay.
#pragma once

// Asks for SCHED_FIFO at priority for the calling thread. Without the right to it
// (RLIMIT_RTPRIO) the request fails and the thread keeps normal scheduling.
void AskForRealTimePriority(int priority);
