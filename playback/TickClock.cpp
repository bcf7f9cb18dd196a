// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/TickClock.h"

constexpr long long MicrosecondsPerSecond = 1000000;
constexpr long long LongestMicroseconds = TickClock::LongestTime / 1000;

TickClock::TickClock(int division)
{
    if ((division & 0x8000) == 0) {
        divisor_ = division;
        return;
    }
    timeCode_ = true;
    int framesPerSecond = -static_cast<signed char>(division >> 8 & 0xFF);
    int ticksPerFrame = division & 0xFF;
    if (framesPerSecond == 29) {
        // 29.97 frames a second: 2997 in 100 seconds.
        tickLength_ = 100 * MicrosecondsPerSecond;
        divisor_ = 2997LL * ticksPerFrame;
    } else {
        tickLength_ = MicrosecondsPerSecond;
        divisor_ = static_cast<long long>(framesPerSecond) * ticksPerFrame;
    }
}

void TickClock::SetTempo(int microsecondsPerQuarter)
{
    if (!timeCode_ && microsecondsPerQuarter > 0)
        tickLength_ = microsecondsPerQuarter;
}

// Dividing each step with its remainder carried is dividing the whole sum once.
void TickClock::Advance(int ticks)
{
    if (divisor_ <= 0 || ticks <= 0)
        return;
    long long sum = remainder_ + ticks * tickLength_;
    microseconds_ += sum / divisor_;
    remainder_ = sum % divisor_;
    if (microseconds_ >= LongestMicroseconds) {
        microseconds_ = LongestMicroseconds;
        remainder_ = 0;
    }
}

long long TickClock::Nanoseconds() const
{
    if (divisor_ <= 0)
        return 0;
    return microseconds_ * 1000 + remainder_ * 1000 / divisor_;
}
