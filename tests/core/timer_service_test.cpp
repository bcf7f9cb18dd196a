// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/TimerService.h"

namespace {

struct Firings {
    std::atomic<int> count{0};
    std::atomic<long long> last{0};   // TimerNow of the last firing
    std::atomic<std::thread::id> thread{std::thread::id()};
    std::atomic<unsigned int> id{0};   // of the last firing's timer
};

void RecordFiring(unsigned int id, void* user)
{
    Firings* firings = static_cast<Firings*>(user);
    firings->id = id;
    firings->last = TimerNow();
    firings->thread = std::this_thread::get_id();
    ++firings->count;
}

bool WaitForCount(const Firings& firings, int count, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (firings.count < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return firings.count >= count;
}

constexpr long long Millisecond = 1000;   // of the timer clock's microseconds

}  // namespace

TEST(TimerServiceTiming, FiresOnceOnItsOwnThreadAtItsDeadline)
{
    Firings firings;
    long long deadline = TimerNow() + 50 * Millisecond;
    ASSERT_NE(SetOneShotTimerAt(deadline, RecordFiring, &firings), 0u);
    ASSERT_TRUE(WaitForCount(firings, 1, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(firings.count, 1);
    EXPECT_NE(firings.thread.load(), std::this_thread::get_id());
    EXPECT_GE(firings.last, deadline);
    EXPECT_LT(firings.last, deadline + 100 * Millisecond);
}

TEST(TimerService, RefusesDeadlinesFurtherAheadThanItsLongestDelay)
{
    Firings firings;
    long long now = TimerNow();
    EXPECT_EQ(SetOneShotTimerAt(now + (TimerMaximumDelay + 1000) * Millisecond, RecordFiring, &firings), 0u);
    EXPECT_EQ(SetOneShotTimerAt(now, nullptr, &firings), 0u);
    EXPECT_NE(SetOneShotTimerAt(now + (TimerMaximumDelay - 1000) * Millisecond, RecordFiring, &firings), 0u);
    // A deadline already past fires at once.
    EXPECT_NE(SetOneShotTimerAt(now - 1000 * Millisecond, RecordFiring, &firings), 0u);
    EXPECT_TRUE(WaitForCount(firings, 1, std::chrono::seconds(5)));
    FireTimersNow();   // the far one, while firings still exists
    EXPECT_TRUE(WaitForCount(firings, 2, std::chrono::seconds(5)));
}

TEST(TimerService, RefusesATimerWhenEverySlotIsTaken)
{
    Firings firings;
    long long inAMinute = TimerNow() + 60000 * Millisecond;
    for (int slot = 0; slot < TimerSlots; ++slot)
        ASSERT_NE(SetOneShotTimerAt(inAMinute, RecordFiring, &firings), 0u);
    EXPECT_EQ(SetOneShotTimerAt(inAMinute, RecordFiring, &firings), 0u);
    FireTimersNow();
    ASSERT_TRUE(WaitForCount(firings, TimerSlots, std::chrono::seconds(5)));
    EXPECT_NE(SetOneShotTimerAt(inAMinute, RecordFiring, &firings), 0u);
    FireTimersNow();
    EXPECT_TRUE(WaitForCount(firings, TimerSlots + 1, std::chrono::seconds(5)));
}

TEST(TimerService, AKilledTimerNeverFiresAndEachFiringNamesItsTimer)
{
    Firings firings;
    unsigned int killed = SetOneShotTimerAt(TimerNow() + 20 * Millisecond, RecordFiring, &firings);
    unsigned int kept = SetOneShotTimerAt(TimerNow() + 40 * Millisecond, RecordFiring, &firings);
    ASSERT_NE(killed, 0u);
    ASSERT_NE(kept, 0u);
    EXPECT_TRUE(KillOneShotTimer(killed));
    ASSERT_TRUE(WaitForCount(firings, 1, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(firings.count, 1);
    EXPECT_EQ(firings.id, kept);
    EXPECT_FALSE(KillOneShotTimer(kept));     // it has fired
    EXPECT_FALSE(KillOneShotTimer(killed));   // killed already
}

TEST(TimerService, FireTimersNowEndsALongWait)
{
    Firings firings;
    ASSERT_NE(SetOneShotTimerAt(TimerNow() + 600000 * Millisecond, RecordFiring, &firings), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(firings.count, 0);
    FireTimersNow();
    EXPECT_TRUE(WaitForCount(firings, 1, std::chrono::seconds(2)));
}

TEST(TimerService, StopFiresThePendingTimerAndRefusesNewOnes)
{
    Firings firings;
    ASSERT_NE(SetOneShotTimerAt(TimerNow() + 600000 * Millisecond, RecordFiring, &firings), 0u);
    StopTimerService();
    EXPECT_EQ(firings.count, 1);
    EXPECT_EQ(SetOneShotTimerAt(TimerNow() + 5 * Millisecond, RecordFiring, &firings), 0u);
}
