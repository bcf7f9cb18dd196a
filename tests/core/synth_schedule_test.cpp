// SPDX-License-Identifier: GPL-3.0-or-later
// The live synth's schedule, stepped by a clock the test controls: the stream takes in
// what it holds ahead at once, then its callbacks come late by various amounts, on the
// ticks of a sink that serves another stream too, stall at the start or midway, or drift
// from the timer clock; each message must come out at the block holding its due time plus
// the fixed latency on the stream's true clock, and the messages of one song on a
// straight line, the first included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/SynthSchedule.h"

namespace {

constexpr double Rate = 44100;
constexpr int Period = 1024;
constexpr int Held = 3 * Period;
constexpr int Latency = Period + 352;
constexpr int Block = 64;
// How far the clock in use may stand from the callbacks' envelope while they wander: the
// schedule's 2 ms and the envelope's own lateness.
constexpr int ClockAllowance = 2 * Block;

struct Stream {
    double start = 1e6;         // timer time (microseconds) the stream opens at and is filled
    double stall = 0;           // microseconds it then stands still before it plays
    double drift = 0;           // how much slower the device's clock runs than the timer's
    double stallAt = -1;        // the frame from which it runs later, midway,
    double midwayStall = 0;     // by so many microseconds
    double lateness = 3000;     // the most a callback comes late, at random
    double tick = 0;            // the sink wakes every tick microseconds (0: at any time)
};

struct Outcome {
    double dueTime;
    long long frame;   // the first frame of the block the message came out at
    long long due;     // the frame its due time stands for on the stream's clock
};

struct Song {
    std::vector<Outcome> outcomes;
    double settledAfter = -1;   // microseconds from the stream's playing to a settled clock
};

// The earliest a callback rendering from frame may come, once the stream plays: the
// stream's true clock.
double EarliestCallback(const Stream& stream, double frame)
{
    double shift = stream.stall + (stream.stallAt >= 0 && frame >= stream.stallAt ? stream.midwayStall : 0);
    return stream.start + shift + (frame - Held) * 1e6 / (Rate * (1 - stream.drift));
}

long long FrameOnTheStreamsClock(const Stream& stream, double dueTime)
{
    double perFrame = 1e6 / (Rate * (1 - stream.drift));
    double frame = Held + (dueTime - stream.start - stream.stall) / perFrame;
    if (stream.stallAt >= 0 && frame >= stream.stallAt)
        frame = std::max(stream.stallAt, frame - stream.midwayStall / perFrame);
    return static_cast<long long>(std::floor(frame)) + Latency;
}

struct Playing {
    double songStart = -1;       // the song's start, or -1: at the callback the clock has settled by
    bool queuedAtOnce = false;   // every note queued at the stream's first callback
    int block = Block;           // the frames rendered between messages
};

// Runs the stream for seconds and plays a song of notes (microseconds from its start) on
// it, from the callback at which the clock has settled, as the synth output waits, unless
// told otherwise. A note is queued at the callback that runs once it is due, as the
// timer's firing would.
Song PlaySong(const Stream& stream, const std::vector<double>& notes, double seconds, const Playing& playing = {})
{
    SynthSchedule schedule(Rate, Latency, Held);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> late(0, stream.lateness);
    Song song;
    std::vector<double> dueTimes;
    std::size_t pushed = 0;
    const unsigned char noteOn[] = {0x90, 0x3C, 0x64};
    for (long long frame = 0; frame < seconds * Rate; frame += Period) {
        double now = stream.start + 50.0 * static_cast<double>(frame / Period);   // the filling callbacks
        if (frame >= Held) {
            now = EarliestCallback(stream, static_cast<double>(frame));
            if (stream.tick > 0)
                now = std::ceil(now / stream.tick) * stream.tick;
            now += late(random);
        }
        if (dueTimes.empty() && (playing.songStart >= 0 || schedule.ClockSettled())) {
            double start = playing.songStart >= 0 ? playing.songStart : now + 1000;
            song.settledAfter = now - stream.start - stream.stall;
            for (double note : notes)
                dueTimes.push_back(start + note);
        }
        for (; pushed < dueTimes.size() && (playing.queuedAtOnce || dueTimes[pushed] <= now); ++pushed)
            EXPECT_TRUE(schedule.Push(static_cast<long long>(dueTimes[pushed]), noteOn, 3));
        schedule.StartCallback(static_cast<long long>(now));
        for (int done = 0; done < Period; done += playing.block) {
            SynthSchedule::Message message;
            while (schedule.TakeDue(schedule.Position() + playing.block, &message)) {
                double due = dueTimes.at(song.outcomes.size());
                song.outcomes.push_back({due, schedule.Position(), FrameOnTheStreamsClock(stream, due)});
            }
            schedule.Advance(playing.block);
        }
    }
    return song;
}

// Callbacks on the 5 ms ticks of a sink that serves another stream at 20 ms latency: 20
// and 25 ms apart by turns, giving a clock that wanders over 4 ms.
Stream NextToAnotherStream()
{
    Stream stream;
    stream.tick = 5000;
    stream.lateness = 500;
    return stream;
}

std::vector<double> IrregularNotes(double from, double to)
{
    std::vector<double> times;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> gap(37000, 411000);
    for (double time = from; time < to; time += gap(random))
        times.push_back(time);
    return times;
}

// Each message at the block holding its frame, give or take the clock's allowance; a
// clock that follows a drift may trail it by blocksOff more.
void ExpectEachAtItsBlock(const std::vector<Outcome>& outcomes, std::size_t count, int blocksOff = 0)
{
    ASSERT_EQ(outcomes.size(), count);
    for (const Outcome& outcome : outcomes) {
        EXPECT_GE(outcome.frame, outcome.due / Block * Block - ClockAllowance - blocksOff * Block) << outcome.due;
        EXPECT_LE(outcome.frame, outcome.due / Block * Block + ClockAllowance + blocksOff * Block) << outcome.due;
    }
}

// The span, in frames, of the messages' distances from the straight line fitted through
// their frames against their due times: within a block when one clock placed them all.
double SpreadAroundALine(const std::vector<Outcome>& outcomes)
{
    double meanTime = 0;
    double meanFrame = 0;
    for (const Outcome& outcome : outcomes) {
        meanTime += outcome.dueTime / static_cast<double>(outcomes.size());
        meanFrame += static_cast<double>(outcome.frame) / static_cast<double>(outcomes.size());
    }
    double covariance = 0;
    double variance = 0;
    for (const Outcome& outcome : outcomes) {
        covariance += (outcome.dueTime - meanTime) * (static_cast<double>(outcome.frame) - meanFrame);
        variance += (outcome.dueTime - meanTime) * (outcome.dueTime - meanTime);
    }
    double lowest = 1e18;
    double highest = -1e18;
    for (const Outcome& outcome : outcomes) {
        double distance = static_cast<double>(outcome.frame) - meanFrame - covariance / variance * (outcome.dueTime - meanTime);
        lowest = std::min(lowest, distance);
        highest = std::max(highest, distance);
    }
    return highest - lowest;
}

// Each message at its block, and all of them placed by one clock.
void ExpectOnTimeOnALine(const Song& song, std::size_t count)
{
    ExpectEachAtItsBlock(song.outcomes, count);
    EXPECT_LE(SpreadAroundALine(song.outcomes), 1.25 * Block);
}

}  // namespace

// Callbacks late at random, and callbacks next to another stream, the first of them 4 ms
// late. The song starts once the clock has settled, within 0.3 s of the stream's playing.
TEST(SynthSchedule, EveryNoteOfASongComesOutOnAStraightLineTheFirstIncluded)
{
    Stream late;
    Stream nextToAnother = NextToAnotherStream();
    nextToAnother.start += 1000;
    for (const Stream& stream : {late, nextToAnother}) {
        std::vector<double> notes = IrregularNotes(0, 12e6);
        Song song = PlaySong(stream, notes, 13);
        EXPECT_GE(song.settledAfter, 250000);
        EXPECT_LE(song.settledAfter, 300000);
        ExpectOnTimeOnALine(song, notes.size());
    }
}

// Notes queued as the stream opens, due once the clock will have settled, are placed by
// that clock and not by the none there was when they were queued.
TEST(SynthSchedule, AClockThatSettlesAfterNotesWereQueuedPlacesThem)
{
    Stream stream = NextToAnotherStream();
    std::vector<double> notes = IrregularNotes(0, 4e6);
    Playing queuedEarly;
    queuedEarly.songStart = stream.start + 400000;
    queuedEarly.queuedAtOnce = true;
    ExpectOnTimeOnALine(PlaySong(stream, notes, 5, queuedEarly), notes.size());
}

// Rendered frame by frame, the frames show the clock itself: while the callbacks wander
// next to another stream and the device's clock runs 0.025 % fast, as a null sink's does,
// it keeps still for the length of a song rather than follow every step of its estimate.
TEST(SynthSchedule, TheClockKeepsStillWhileTheCallbacksWander)
{
    Stream stream = NextToAnotherStream();
    stream.drift = -0.00025;
    Playing frameByFrame;
    frameByFrame.block = 1;
    std::vector<double> notes = IrregularNotes(0, 12e6);
    Song song = PlaySong(stream, notes, 13, frameByFrame);
    ASSERT_EQ(song.outcomes.size(), notes.size());
    EXPECT_LE(SpreadAroundALine(song.outcomes), 2);
}

TEST(SynthSchedule, AStallAtTheStartOrMidwayDoesNotMoveTheClock)
{
    // Filled, then nothing for 0.4 s, or for less than the filling frames last: the
    // callbacks that filled it then stand earlier than those it plays by.
    for (double stall : {400000.0, 40000.0}) {
        Stream atStart;
        atStart.stall = stall;
        std::vector<double> notes = IrregularNotes(0, 10e6);
        ExpectEachAtItsBlock(PlaySong(atStart, notes, 11).outcomes, notes.size());
    }

    // 0.1 s of nothing after 5 s, and a stream that ran dry for 10 ms, so that everything
    // after sounds that much later: the clock follows within a second.
    for (double stall : {100000.0, 10000.0}) {
        Stream midway;
        midway.stallAt = 5 * Rate;
        midway.midwayStall = stall;
        std::vector<double> after = IrregularNotes(6e6, 12e6);
        ExpectEachAtItsBlock(PlaySong(midway, after, 13).outcomes, after.size());
    }
}

// 0.05 % is 30 ms a minute: held to a fixed clock, the messages would end up 20 blocks off.
TEST(SynthSchedule, ADeviceClockThatDriftsIsFollowed)
{
    for (double drift : {0.0005, -0.0005}) {
        Stream stream;
        stream.drift = drift;
        std::vector<double> notes = IrregularNotes(0, 60e6);
        ExpectEachAtItsBlock(PlaySong(stream, notes, 61).outcomes, notes.size(), 2);
    }
}

// A message due at once comes out at the next block, even before the stream plays; one
// with a due time waits for the clock and, its time past, comes out at the next block;
// the messages keep the order they were queued in.
TEST(SynthSchedule, MessagesAtOnceOrPastTheirTimeComeOutAtTheNextBlockInOrder)
{
    SynthSchedule schedule(Rate, Latency, Held);
    const unsigned char gmSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const unsigned char noteOn[] = {0x90, 0x3C, 0x64};
    const unsigned char noteOff[] = {0x80, 0x3C, 0x00};
    ASSERT_TRUE(schedule.Push(0, gmSystemOn, sizeof gmSystemOn));
    ASSERT_TRUE(schedule.Push(1000000, noteOn, sizeof noteOn));
    ASSERT_TRUE(schedule.Push(0, noteOff, sizeof noteOff));
    SynthSchedule::Message message;
    ASSERT_TRUE(schedule.TakeDue(Block, &message));
    EXPECT_EQ(std::vector<int>(message.bytes, message.bytes + message.length),
              std::vector<int>({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_FALSE(schedule.TakeDue(Block, &message));

    // The stream filled and playing: the note, due long before its position, at once.
    for (long long frame = 0; frame <= Held; frame += Period) {
        schedule.StartCallback(2000000 + static_cast<long long>(frame * 1e6 / Rate));
        schedule.Advance(Period);
    }
    ASSERT_TRUE(schedule.TakeDue(schedule.Position() + Block, &message));
    EXPECT_EQ(message.bytes[0], 0x90);
    ASSERT_TRUE(schedule.TakeDue(schedule.Position() + Block, &message));
    EXPECT_EQ(message.bytes[0], 0x80);

    unsigned char tooLong[SynthSchedule::MessageBytes + 1] = {0xF0};
    EXPECT_FALSE(schedule.Push(0, tooLong, sizeof tooLong));
}
