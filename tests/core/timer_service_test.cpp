#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/TimerService.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Firings {
    std::atomic<int> count{0};
    std::atomic<Clock::time_point> last{Clock::time_point()};
    std::atomic<std::thread::id> thread{std::thread::id()};
};

void RecordFiring(void* user)
{
    Firings* firings = static_cast<Firings*>(user);
    firings->last = Clock::now();
    firings->thread = std::this_thread::get_id();
    ++firings->count;
}

bool WaitForCount(const Firings& firings, int count, std::chrono::milliseconds timeout)
{
    Clock::time_point deadline = Clock::now() + timeout;
    while (firings.count < count && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return firings.count >= count;
}

// Re-arms itself for 5 ms after working 3 ms, until it has fired links times.
struct Chain {
    Firings firings;
    int links = 0;
};

void ChainLink(void* user)
{
    Chain* chain = static_cast<Chain*>(user);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    RecordFiring(&chain->firings);
    if (chain->firings.count < chain->links)
        SetOneShotTimer(5, 1, ChainLink, chain);
}

}  // namespace

TEST(TimerServiceTiming, FiresOnceOnItsOwnThreadAfterTheDelay)
{
    Firings firings;
    Clock::time_point armed = Clock::now();
    ASSERT_NE(SetOneShotTimer(50, 1, RecordFiring, &firings), 0u);
    ASSERT_TRUE(WaitForCount(firings, 1, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(firings.count, 1);
    EXPECT_NE(firings.thread.load(), std::this_thread::get_id());
    double elapsed = MillisecondsBetween(armed, firings.last);
    EXPECT_GE(elapsed, 50.0);
    EXPECT_LT(elapsed, 150.0);
}

TEST(TimerServiceTiming, TimersSetFromAFiringCountFromItsDeadline)
{
    // Counted from each wake-up the chain would take 100 x 8 ms; from each deadline, 100 x 5.
    Chain chain;
    chain.links = 100;
    Clock::time_point armed = Clock::now();
    ASSERT_NE(SetOneShotTimer(5, 1, ChainLink, &chain), 0u);
    ASSERT_TRUE(WaitForCount(chain.firings, 100, std::chrono::seconds(10)));
    double elapsed = MillisecondsBetween(armed, chain.firings.last);
    EXPECT_GE(elapsed, 500.0);
    EXPECT_LT(elapsed, 640.0);
}

TEST(TimerService, RefusesDelaysAndResolutionsOutsideItsRange)
{
    Firings firings;
    struct Case {
        long long delay;
        int resolution;
        bool accepted;
    };
    const Case cases[] = {
        {0, 1, false}, {-5, 1, false}, {TimerMaximumDelay + 1, 1, false}, {5, 0, false},
        {TimerMinimumPeriod, TimerMinimumPeriod, true}, {TimerMaximumDelay, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetOneShotTimer(c.delay, c.resolution, RecordFiring, &firings) != 0, c.accepted)
            << c.delay << " " << c.resolution;
    // The shortest accepted timer fires while firings still exists.
    EXPECT_TRUE(WaitForCount(firings, 1, std::chrono::seconds(5)));
}

TEST(TimerService, RefusesATimerWhenEverySlotIsTaken)
{
    Firings firings;
    for (int slot = 0; slot < TimerSlots; ++slot)
        ASSERT_NE(SetOneShotTimer(60000, 1, RecordFiring, &firings), 0u);
    EXPECT_EQ(SetOneShotTimer(60000, 1, RecordFiring, &firings), 0u);
    FireTimersNow();
    ASSERT_TRUE(WaitForCount(firings, TimerSlots, std::chrono::seconds(5)));
    EXPECT_NE(SetOneShotTimer(60000, 1, RecordFiring, &firings), 0u);
}

TEST(TimerService, FireTimersNowEndsALongWait)
{
    Firings firings;
    ASSERT_NE(SetOneShotTimer(600000, 1, RecordFiring, &firings), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(firings.count, 0);
    FireTimersNow();
    EXPECT_TRUE(WaitForCount(firings, 1, std::chrono::seconds(2)));
}

TEST(TimerService, StopFiresThePendingTimerAndRefusesNewOnes)
{
    Firings firings;
    ASSERT_NE(SetOneShotTimer(600000, 1, RecordFiring, &firings), 0u);
    StopTimerService();
    EXPECT_EQ(firings.count, 1);
    EXPECT_EQ(SetOneShotTimer(5, 1, RecordFiring, &firings), 0u);
}
