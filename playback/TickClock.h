// SPDX-License-Identifier: GPL-3.0-or-later
// The time of a song's ticks over its tempo map, exact in 64-bit integers: the sum of
// ticks × tick length, divided by the division once, so no rounding adds up along a song.
#pragma once

constexpr int DefaultTempo = 500000;   // microseconds per quarter note before any Set Tempo

class TickClock {
public:
    // division as the file's header gives it: ticks per quarter note, or with its top bit
    // set time code (the negated frames per second, 29 meaning 29.97, and ticks per
    // frame). A division giving ticks no length keeps every tick at time 0.
    explicit TickClock(int division);

    // The ticks after this last microsecondsPerQuarter / division each. A tempo of 0
    // changes nothing, and under time code no tempo does.
    void SetTempo(int microsecondsPerQuarter);

    void Advance(int ticks);   // ticks from 0 to 0x0FFFFFFF, as a delta holds

    // Time of the current tick since tick 0, rounded down, at most LongestTime.
    long long Nanoseconds() const;

    static constexpr long long LongestTime = 1LL << 60;   // about 36 years

private:
    bool timeCode_ = false;
    long long tickLength_ = DefaultTempo;   // of the sum, per tick
    long long divisor_ = 0;                 // the sum over this is microseconds
    long long microseconds_ = 0;            // the sum so far, divided down
    long long remainder_ = 0;               // and what the division left of it
};
