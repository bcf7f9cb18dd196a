// The live synth's schedule, stepped by a clock the test controls: the stream's callbacks
// come late by various amounts, stall at the start or midway, or drift from the timer
// clock, and each message must come out at the block holding its due time plus the fixed
// latency on the stream's true clock.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/SynthSchedule.h"

namespace {

constexpr double Rate = 44100;
constexpr int Period = 512;
constexpr int Latency = 688;
constexpr int Block = 64;

struct Stream {
    double origin = 1e6;        // timer time (microseconds) of frame 0 on the stream's clock
    double drift = 0;           // how much slower the device's clock runs than the timer's
    double stall = 0;           // microseconds the stream stands still after its first callback
    double stallAt = -1;        // the frame from which it runs later, midway,
    double midwayStall = 0;     // by so many microseconds
    double lateness = 3000;     // the most a callback comes late
};

struct Outcome {
    long long frame;   // the first frame of the block the message came out at
    long long due;     // the frame its due time stands for on the stream's clock
};

// Runs the stream for seconds; a message is pushed at each of dueTimes, as the timer's
// firing would, and comes out at some block.
std::vector<Outcome> RunStream(const Stream& stream, const std::vector<double>& dueTimes, double seconds)
{
    SynthSchedule schedule(Rate, Latency);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> late(0, stream.lateness);
    auto timeOf = [&](long long frame) {
        double shift = frame > 0 ? stream.stall : 0;
        if (stream.stallAt >= 0 && frame >= stream.stallAt) shift += stream.midwayStall;
        return stream.origin + shift + frame * 1e6 / (Rate * (1 - stream.drift));
    };
    std::vector<Outcome> outcomes;
    std::size_t pushed = 0;
    const unsigned char noteOn[] = {0x90, 0x3C, 0x64};
    for (long long frame = 0; frame < seconds * Rate; frame += Period) {
        double now = timeOf(frame) + (frame > 0 ? late(random) : 0);
        for (; pushed < dueTimes.size() && dueTimes[pushed] <= now; ++pushed)
            EXPECT_TRUE(schedule.Push(static_cast<long long>(dueTimes[pushed]), noteOn, 3));
        schedule.StartCallback(static_cast<long long>(now));
        for (int block = 0; block < Period; block += Block) {
            SynthSchedule::Message message;
            while (schedule.TakeDue(schedule.Position() + Block, &message)) {
                double due = dueTimes[outcomes.size()];
                // The frame whose time on the stream's clock is the due time.
                long long dueFrame = 0;
                while (timeOf(dueFrame + 1) <= due) dueFrame += (timeOf(dueFrame + 4096) <= due) ? 4096 : 1;
                outcomes.push_back({schedule.Position(), dueFrame + Latency});
            }
            schedule.Advance(Block);
        }
    }
    return outcomes;
}

std::vector<double> IrregularDueTimes(double from, double to)
{
    std::vector<double> times;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> gap(37000, 411000);
    for (double time = from; time < to; time += gap(random)) times.push_back(time);
    return times;
}

// Each message at the block holding its frame; the callbacks come late by up to 3 ms, so
// the clock may stand a block early. A clock that follows a drift trails it by blocksOff.
void ExpectEachAtItsBlock(const std::vector<Outcome>& outcomes, std::size_t count, int blocksOff = 0)
{
    ASSERT_EQ(outcomes.size(), count);
    for (const Outcome& outcome : outcomes) {
        EXPECT_GE(outcome.frame, outcome.due / Block * Block - (1 + blocksOff) * Block) << outcome.due;
        EXPECT_LE(outcome.frame, outcome.due / Block * Block + blocksOff * Block) << outcome.due;
    }
}

}  // namespace

TEST(SynthSchedule, MessagesComeOutAtTheBlockHoldingTheirDueTimeOneLatencyLater)
{
    Stream stream;
    std::vector<double> due = IrregularDueTimes(stream.origin + 200000, stream.origin + 20e6);
    ExpectEachAtItsBlock(RunStream(stream, due, 21), due.size());
}

TEST(SynthSchedule, AStallAtTheStartOrMidwayDoesNotMoveTheClock)
{
    Stream atStart;
    atStart.stall = 400000;   // the first callback, then nothing for 0.4 s
    std::vector<double> due = IrregularDueTimes(atStart.origin + 600000, atStart.origin + 10e6);
    ExpectEachAtItsBlock(RunStream(atStart, due, 11), due.size());

    // 0.1 s of nothing after 5 s, and a stream that ran dry for 10 ms, so that everything
    // after sounds that much later: the clock follows within a second.
    for (double stall : {100000.0, 10000.0}) {
        Stream midway;
        midway.stallAt = 5 * Rate;
        midway.midwayStall = stall;
        std::vector<double> after = IrregularDueTimes(midway.origin + 6e6, midway.origin + 12e6);
        ExpectEachAtItsBlock(RunStream(midway, after, 13), after.size());
    }
}

// 0.05 % is 30 ms a minute: held to a fixed clock, the messages would end up 20 blocks off.
TEST(SynthSchedule, ADeviceClockThatDriftsIsFollowed)
{
    for (double drift : {0.0005, -0.0005}) {
        Stream stream;
        stream.drift = drift;
        std::vector<double> due = IrregularDueTimes(stream.origin + 200000, stream.origin + 60e6);
        ExpectEachAtItsBlock(RunStream(stream, due, 61), due.size(), 2);
    }
}

TEST(SynthSchedule, MessagesWithoutAClockOrPastTheirTimeComeOutAtTheNextBlockInOrder)
{
    SynthSchedule schedule(Rate, Latency);
    const unsigned char first[] = {0x90, 0x3C, 0x64};
    const unsigned char second[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    ASSERT_TRUE(schedule.Push(123456789, first, sizeof first));   // no clock yet
    ASSERT_TRUE(schedule.Push(0, second, sizeof second));         // at once
    SynthSchedule::Message message;
    ASSERT_TRUE(schedule.TakeDue(Block, &message));
    EXPECT_EQ(std::vector<int>(message.bytes, message.bytes + message.length), std::vector<int>({0x90, 0x3C, 0x64}));
    ASSERT_TRUE(schedule.TakeDue(Block, &message));
    EXPECT_EQ(message.length, 6);
    EXPECT_FALSE(schedule.TakeDue(Block, &message));

    // With a clock, a message due long before the stream's position comes out at once.
    for (long long frame = 0; frame <= Period; frame += Period) {
        schedule.StartCallback(1000000 + static_cast<long long>(frame * 1e6 / Rate));
        schedule.Advance(Period);
    }
    ASSERT_TRUE(schedule.HasClock());
    ASSERT_TRUE(schedule.Push(1000000, first, sizeof first));
    EXPECT_TRUE(schedule.TakeDue(schedule.Position() + Block, &message));

    unsigned char tooLong[SynthSchedule::MessageBytes + 1] = {0xF0};
    EXPECT_FALSE(schedule.Push(0, tooLong, sizeof tooLong));
}
