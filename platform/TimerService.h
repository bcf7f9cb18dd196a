// One-shot timers standing in for the multimedia timers: each fires its procedure once,
// on the service's own thread, at an absolute deadline on the monotonic clock.
#pragma once

using TimerProc = void (*)(void* user);

constexpr int TimerMinimumPeriod = 1;          // milliseconds
constexpr long long TimerMaximumDelay = 1000000;   // milliseconds, as the system timers accept
constexpr int TimerSlots = 16;                 // timers pending at once

// Arms a timer that calls proc(user) delay milliseconds from now; resolution is the
// precision the caller needs (every deadline is kept as closely as the clock allows,
// finer than any resolution from TimerMinimumPeriod on). A timer set from inside a
// procedure counts its delay from the deadline of the timer being fired, so a chain of
// timers keeps to its schedule however late a wake-up comes. Returns the timer's
// nonzero identifier, or 0 when refused: a delay outside TimerMinimumPeriod to
// TimerMaximumDelay, a resolution below TimerMinimumPeriod, every slot taken, or the
// service stopped.
unsigned int SetOneShotTimer(long long delay, int resolution, TimerProc proc, void* user);

// Makes every pending timer due now.
void FireTimersNow();

// Fires the pending timers at once, refuses new ones and ends the service's thread.
// Called at shutdown; the service does not start again.
void StopTimerService();
