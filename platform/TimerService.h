// SPDX-License-Identifier: GPL-3.0-or-later
// One-shot timers standing in for the multimedia timers: each fires its procedure once,
// on the service's own thread, at an absolute deadline on the monotonic clock.
#pragma once

// id: the firing timer's, as SetOneShotTimerAt gave it.
using TimerProc = void (*)(unsigned int id, void* user);

constexpr int TimerMinimumPeriod = 1;              // milliseconds: the shortest wait worth asking
constexpr long long TimerMaximumDelay = 1000000;   // milliseconds ahead, as the system timers accept
constexpr int TimerSlots = 16;                     // timers pending at once

// The timers' clock: microseconds on the monotonic clock.
long long TimerNow();

// Arms a timer that calls proc(user) at deadline (microseconds of TimerNow), kept as
// closely as the clock allows; a deadline already past fires at once. Returns the timer's
// nonzero identifier, or 0 when refused: a deadline more than TimerMaximumDelay ahead,
// every slot taken, or the service stopped.
unsigned int SetOneShotTimerAt(long long deadline, TimerProc proc, void* user);

// Disarms the timer id before it fires; false when it is not pending (it has fired, or
// its procedure is being called now).
bool KillOneShotTimer(unsigned int id);

// Makes every pending timer due now.
void FireTimersNow();

// Fires the pending timers at once, refuses new ones and ends the service's thread.
// Called at shutdown; the service does not start again.
void StopTimerService();
